// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walking UTF-8 text by characters. The game's texts are Russian and English,
// so every count, cut and case change goes by characters, never by bytes.
//
// One rule for text that is not well formed: a byte that starts no complete,
// shortest-form character (a stray continuation byte, a cut-short or overlong
// sequence, a surrogate) is a character of its own with no code point. That is
// also how the font draws it: one replacement mark a byte.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::utf8 {

// The bytes of the character that `lead` begins, judged from that byte alone:
// 2 from 0xC0, 3 from 0xE0, 4 from 0xF0 up; 1 for ASCII and for a
// continuation byte met out of place.
int sequenceLength(unsigned char lead);

// The well-formed character that starts at text[at], and `at` moved past it;
// nothing, and `at` unchanged, when the bytes there are not one.
std::optional<char32_t> decode(std::string_view text, std::size_t& at);

// Calls visit(bytes, codePoint) for every character in order: `bytes` is the
// character's own part of `text`, `codePoint` empty for a malformed byte.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> codePoint = decode(text, at);
    if (!codePoint) ++at;
    visit(text.substr(start, at - start), codePoint);
  }
}

bool isValid(std::string_view text);

// Characters in `text`; each malformed byte counts as one.
std::size_t length(std::string_view text);

// Where the last character begins (0 for empty text): what a backspace keeps.
std::size_t lastCharacterStart(std::string_view text);

// Appends the UTF-8 bytes of `codePoint`.
void append(std::string& out, char32_t codePoint);

}  // namespace engine::utf8
