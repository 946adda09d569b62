// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How wide a text is drawn in the game's tile face, in content units.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wordsdb {

class TextWidth {
 public:
  virtual ~TextWidth() = default;
  virtual double width(std::string_view utf8, int size) const = 0;
  virtual std::string description() const = 0;
  // False for a guess: a word it calls too wide may still fit the real face.
  virtual bool measured() const { return true; }
};

// Without the font file: every character counted at half the font size. The
// tile face's mean advance is 0.46 of the size over the Russian lower-case
// alphabet and 0.39 over the English one, so the estimate errs on the wide side,
// and what it calls too wide is only a warning.
class EstimatedWidth : public TextWidth {
 public:
  static constexpr double kAdvancePerSize = 0.5;
  double width(std::string_view utf8, int size) const override;
  std::string description() const override;
  bool measured() const override { return false; }
};

// The tile face's file name, wherever the game's fonts lie.
inline constexpr const char* kTileFaceFile = "Neucha-Regular.ttf";

// The tile face of the source tree (assets/fonts) or of a build (resources/fonts),
// looked for from `start` upwards through its parent folders.
std::optional<std::filesystem::path> findTileFace(const std::filesystem::path& start);

// Measures with the real face through SDL_ttf; throws std::runtime_error when the
// file cannot be opened.
std::unique_ptr<TextWidth> openFontWidth(const std::filesystem::path& fontFile);

}  // namespace wordsdb
