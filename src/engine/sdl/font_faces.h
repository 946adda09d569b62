// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Font faces by name: fonts/faces.txt maps the names the game asks for
// ("Neucha", "PTSansCaptionBold", ...) to font files, and open fonts are
// kept per file and pixel size.
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontFaces {
 public:
  // Lines "Face=file.ttf"; blank lines and lines starting with # are skipped.
  static FontFaces parse(const std::string& text, const std::string& fontDir);
  // Reads <fontDir>/faces.txt; an unreadable file gives no faces.
  static FontFaces load(const std::string& fontDir);

  bool empty() const { return faces_.empty(); }
  // The font file for a face; an unknown face falls back to Neucha, else to
  // the first face listed. Empty when there are no faces at all.
  std::string fileFor(const std::string& face) const;

 private:
  std::vector<std::pair<std::string, std::string>> faces_;  // face, full path
};

// Open TTF fonts per file and pixel size, closed together.
class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // nullptr when the file cannot be opened (reported once per file).
  TTF_Font* get(const std::string& file, int pixelSize);

 private:
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<std::string, bool> reported_;
};

}  // namespace engine
