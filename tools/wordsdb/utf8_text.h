// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few UTF-8 operations the word list needs; the texts are Russian and English.
#include <string>
#include <string_view>

namespace wordsdb {

bool isValidUtf8(std::string_view text);
size_t codePointCount(std::string_view text);

// The form in which two texts count as the same on a tile: letter case is
// ignored, and "ё" counts as "е" because both spellings are in common use.
std::string comparisonKey(std::string_view text);

// The comparison form as code points (malformed bytes are left out), and back.
std::u32string comparisonLetters(std::string_view text);
std::string toUtf8(std::u32string_view letters);

}  // namespace wordsdb
