// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace utf8 = engine::utf8;

// How the walk splits a text: each character's bytes, and its code point or
// nothing for a malformed byte.
std::vector<std::pair<std::string, std::optional<char32_t>>> characters(std::string_view text) {
  std::vector<std::pair<std::string, std::optional<char32_t>>> out;
  utf8::forEachCharacter(text, [&](std::string_view bytes, std::optional<char32_t> codePoint) {
    out.emplace_back(std::string(bytes), codePoint);
  });
  return out;
}

struct TextCase {
  const char* what;
  std::string text;
  std::size_t length;
  bool valid;
  std::size_t lastStart;  // where a backspace cuts
};

TEST(Utf8, CountsValidatesAndCutsTheLastCharacter) {
  const TextCase cases[] = {
      {"empty", "", 0, true, 0},
      {"ASCII", "code", 4, true, 3},
      {"Cyrillic", "ёжик", 4, true, 6},
      {"one to four bytes", "aж€😀", 4, true, 6},
      {"stray continuation bytes", "a\x80\xBF", 3, false, 2},
      {"a lead cut short at the end", "ж\xD0", 2, false, 2},
      {"a four-byte lead cut short", "\xF0\x9F\x98", 3, false, 2},
      {"a lead followed by ASCII", "\xD0z", 2, false, 1},
      {"overlong forms", "\xC0\x80\xC1\xBF\xE0\x80\x80", 7, false, 6},
      {"a surrogate", "\xED\xA0\x80", 3, false, 2},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 4, false, 3},
      {"bytes that never lead", "\xF8\xFF", 2, false, 1},
      {"the largest code point", "\xF4\x8F\xBF\xBF", 1, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::length(c.text), c.length) << c.what;
    EXPECT_EQ(utf8::isValid(c.text), c.valid) << c.what;
    EXPECT_EQ(utf8::lastCharacterStart(c.text), c.lastStart) << c.what;
    EXPECT_EQ(characters(c.text).size(), c.length) << c.what;
  }
}

TEST(Utf8, AMalformedByteIsACharacterOfItsOwnAndTheWalkGoesOn) {
  using Walk = std::vector<std::pair<std::string, std::optional<char32_t>>>;
  EXPECT_EQ(
      characters("я\xD0z\x80😀"),
      (Walk{
          {"я", U'я'}, {"\xD0", std::nullopt}, {"z", U'z'}, {"\x80", std::nullopt}, {"😀", U'😀'}}));
}

TEST(Utf8, DecodeLeavesThePositionWhereNothingDecodes) {
  const std::string text = "\xD0ж";
  std::size_t at = 0;
  EXPECT_EQ(utf8::decode(text, at), std::nullopt);
  EXPECT_EQ(at, 0u);
  at = 1;
  EXPECT_EQ(utf8::decode(text, at), U'ж');
  EXPECT_EQ(at, text.size());
  EXPECT_EQ(utf8::decode(text, at), std::nullopt);  // at the end
  EXPECT_EQ(at, text.size());
}

TEST(Utf8, AppendWritesTheShortestFormAtEachLengthsEdges) {
  for (const char32_t codePoint :
       {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    utf8::append(bytes, codePoint);
    std::size_t at = 0;
    EXPECT_EQ(utf8::decode(bytes, at), codePoint) << static_cast<unsigned>(codePoint);
    EXPECT_EQ(at, bytes.size()) << static_cast<unsigned>(codePoint);
  }
}

TEST(Utf8, SequenceLengthIsReadFromTheLeadByteAlone) {
  const std::pair<unsigned char, int> cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1},
                                                 {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
                                                 {0xF0, 4}, {0xFF, 4}};
  for (const auto& [lead, bytes] : cases) {
    EXPECT_EQ(utf8::sequenceLength(lead), bytes) << static_cast<int>(lead);
  }
}

}  // namespace
