#pragma once
// How wide a text is drawn in the game's tile face, in content units.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wordsdb {

class TextWidth {
 public:
  virtual ~TextWidth() = default;
  virtual double width(std::string_view utf8, int size) const = 0;
  virtual std::string description() const = 0;
};

// Without the font file: every character counted at half the font size. The
// tile face's mean advance is 0.46 of the size over the Russian lower-case
// alphabet and 0.39 over the English one, so the estimate errs on the wide side.
class EstimatedWidth : public TextWidth {
 public:
  static constexpr double kAdvancePerSize = 0.5;
  double width(std::string_view utf8, int size) const override;
  std::string description() const override;
};

// Measures with the real face through SDL_ttf; throws std::runtime_error when the
// file cannot be opened.
std::unique_ptr<TextWidth> openFontWidth(const std::filesystem::path& fontFile);

}  // namespace wordsdb
