// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/utf8_text.h"

#include "engine/utf8.h"

namespace wordsdb {
namespace {

namespace utf8 = engine::utf8;

char32_t lowerCase(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  // Capital and small Russian letters lie 32 apart like the Latin ones, but Ё stands outside that
  // run and needs its own line.
  if (cp >= U'А' && cp <= U'Я') return cp + 32;
  if (cp == U'Ё' || cp == U'ё') return U'е';
  return cp;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  return utf8::isValid(text);
}

size_t codePointCount(std::string_view text) {
  return utf8::length(text);  // a stray byte counts as one character
}

std::string comparisonKey(std::string_view text) {
  std::string key;
  utf8::forEachCharacter(text, [&](std::string_view bytes, std::optional<char32_t> cp) {
    if (cp) {
      utf8::append(key, lowerCase(*cp));
    } else {
      key += bytes;
    }
  });
  return key;
}

std::u32string comparisonLetters(std::string_view text) {
  std::u32string letters;
  utf8::forEachCharacter(text, [&](std::string_view, std::optional<char32_t> cp) {
    if (cp) letters += lowerCase(*cp);
  });
  return letters;
}

std::string toUtf8(std::u32string_view letters) {
  std::string out;
  for (const char32_t cp : letters) utf8::append(out, cp);
  return out;
}

}  // namespace wordsdb
