// SPDX-License-Identifier: GPL-3.0-or-later
// The face names the game asks for resolve, through each folder's faces.txt,
// to font files that open and carry every letter the game writes with them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <map>
#include <string>

namespace {

std::string resource(const std::string& rel) {
  return std::string(BRIND_RESOURCE_DIR) + "/" + rel;
}

std::map<std::string, std::string> readFaces(const std::string& dir) {
  std::map<std::string, std::string> faces;
  std::ifstream in(resource(dir + "/faces.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq != std::string::npos) faces[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return faces;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TTF_Init(); }
  static void TearDownTestSuite() { TTF_Quit(); }
};

struct FaceCase {
  const char* dir;
  const char* face;
  const char* letters;  // UTF-8: what texts in this face must be able to show
};

// Both alphabets everywhere; Neucha also draws the board clock's "∞", and the
// promotional window's caption face its "!".
const FaceCase kFaces[] = {
    {"fonts", "Neucha", "AZaz09ЁЙЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя:!?.,∞"},
    {"fonts", "PTSansCaptionBold", "AZaz09ЁЙЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя!?"},
    {"fonts", "Phosphate", "AZaz09ЁЙЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя!"},
    {"modules/redeem-codes", "PTSansCaptionBold", "AZ09ЁЙЯАБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"modules/redeem-codes", "Phosphate", "AZ09ЁЙЯАБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ!"},
};

// Decodes UTF-8 into code points (the test strings are well formed).
std::u32string codePoints(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

TEST_F(FontTest, EveryFaceResolvesToAFontWithItsLetters) {
  for (const FaceCase& c : kFaces) {
    SCOPED_TRACE(std::string(c.dir) + ": " + c.face);
    auto faces = readFaces(c.dir);
    auto it = faces.find(c.face);
    ASSERT_NE(it, faces.end()) << "face not listed in faces.txt";
    TTF_Font* font = TTF_OpenFont(resource(std::string(c.dir) + "/" + it->second).c_str(), 32);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    for (char32_t cp : codePoints(c.letters)) {
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
          << "no glyph for U+" << std::hex << static_cast<unsigned>(cp);
    }
    TTF_CloseFont(font);
  }
}

}  // namespace
