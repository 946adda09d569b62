// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/text_width.h"

#include <SDL_ttf.h>

#include <map>
#include <stdexcept>
#include <string>

#include "wordsdb/utf8_text.h"

namespace wordsdb {

// Ten characters at size 32 come to 10 * 0.5 * 32 = 160, whatever the letters are.
double EstimatedWidth::width(std::string_view utf8, int size) const {
  return double(codePointCount(utf8)) * kAdvancePerSize * size;
}

std::string EstimatedWidth::description() const {
  return "estimated from the number of characters (no font file given)";
}

namespace {

class FontWidth : public TextWidth {
 public:
  // A constructor that throws never gets its destructor run, so the catch block has to balance
  // TTF_Init itself. No font is left open at that point, because font() removes the entry it
  // failed to fill.
  explicit FontWidth(std::filesystem::path file) : file_(std::move(file)) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    try {
      font(32);  // fail early on a missing or broken file
    } catch (...) {
      TTF_Quit();
      throw;
    }
  }
  // A copy would close the same fonts and call TTF_Quit a second time.
  FontWidth(const FontWidth&) = delete;
  FontWidth& operator=(const FontWidth&) = delete;
  ~FontWidth() override {
    // The fonts must be closed while the library is still running, hence before TTF_Quit.
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    TTF_Quit();
  }

  double width(std::string_view utf8, int size) const override {
    int w = 0;
    int h = 0;
    // SDL_ttf wants a text ending in a zero byte, which a string_view does not promise.
    const std::string text(utf8);
    if (TTF_SizeUTF8(font(size), text.c_str(), &w, &h) != 0)
      throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    return w;
  }

  std::string description() const override { return "measured with " + file_.string(); }

 private:
  TTF_Font* font(int size) const {
    auto& slot = fonts_[size];
    if (!slot) slot = TTF_OpenFont(file_.c_str(), size);
    if (!slot) {
      // Removes the null entry, so the destructor meets only fonts that were opened.
      fonts_.erase(size);
      throw std::runtime_error("cannot open the font " + file_.string() + ": " + TTF_GetError());
    }
    return slot;
  }

  std::filesystem::path file_;
  mutable std::map<int, TTF_Font*> fonts_;
};

}  // namespace

std::optional<std::filesystem::path> findTileFace(const std::filesystem::path& start) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::absolute(start, ec);
  if (ec) return std::nullopt;
  for (;;) {
    for (const char* fonts : {"assets/fonts", "resources/fonts"}) {
      const auto candidate = folder / fonts / kTileFaceFile;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    // The root folder is its own parent, which ends the climb: from /a/b the folders tried are
    // /a/b, /a and /.
    if (!folder.has_parent_path() || folder.parent_path() == folder) return std::nullopt;
    folder = folder.parent_path();
  }
}

std::unique_ptr<TextWidth> openFontWidth(const std::filesystem::path& fontFile) {
  return std::make_unique<FontWidth>(fontFile);
}

}  // namespace wordsdb
