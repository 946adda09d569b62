// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/font_faces.h"
#include "engine/log.h"
#include "engine/system_text.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string trim(const std::string& s) {
  const char* spaces = " \t\r\n";
  size_t begin = s.find_first_not_of(spaces);
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(spaces);
  return s.substr(begin, end - begin + 1);
}

}  // namespace

FontFaces FontFaces::parse(const std::string& text, const std::string& fontDir) {
  FontFaces result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string face = trim(line.substr(0, eq));
    std::string file = trim(line.substr(eq + 1));
    if (face.empty() || file.empty()) continue;
    result.faces_.emplace_back(face, fontDir + "/" + file);
  }
  return result;
}

FontFaces FontFaces::load(const std::string& fontDir) {
  std::ifstream in(pathFromUtf8(fontDir + "/faces.txt"));
  if (!in) {
    log::warning("video: no font faces in %s/faces.txt", fontDir.c_str());
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), fontDir);
}

std::string FontFaces::fileFor(const std::string& face) const {
  for (const auto& [name, file] : faces_) {
    if (name == face) return file;
  }
  for (const auto& [name, file] : faces_) {
    if (name == "Neucha") return file;
  }
  return faces_.empty() ? std::string() : faces_.front().second;
}

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

TTF_Font* FontCache::get(const std::string& file, int pixelSize) {
  if (pixelSize < 1) pixelSize = 1;
  auto key = std::make_pair(file, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font && !reported_[file]) {
    reported_[file] = true;
    log::warning("video: cannot open font %s: %s", file.c_str(), TTF_GetError());
  }
  fonts_.emplace(key, font);
  return font;
}

}  // namespace engine
