/*
 * Decodes UTF-8 by hand and builds validity, counting and comparison forms on that one decoder.
 * The functions differ in what they do with a malformed byte: the validity test fails, the count
 * takes it as one character, the comparison key keeps it and the letter form drops it. Both
 * comparison forms fold letters through the same function, so they agree on well-formed text.
 */
#include "wordsdb/utf8_text.h"

#include <cstdint>
#include <optional>

namespace wordsdb {
namespace {

// Decodes the code point starting at text[i] and advances i; nullopt on a
// malformed, overlong or surrogate sequence.
std::optional<char32_t> decode(std::string_view text, size_t& i) {
  // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and fail
  // the range tests below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + extra >= text.size()) return std::nullopt;  // sequence cut short
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by the number of following bytes. The bytes C0 80 decode to 0 with one following byte,
  // below the 0x80 that needs two bytes, so this overlong form is refused.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  // Only a complete, valid sequence moves i. After nullopt it still points at the bad byte, so a
  // caller that carries on must step over it or loop forever.
  i += extra + 1;
  return cp;
}

char32_t lowerCase(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  // Capital and small Russian letters lie 32 apart like the Latin ones, but Ё stands outside that
  // run and needs its own line.
  if (cp >= U'А' && cp <= U'Я') return cp + 32;
  if (cp == U'Ё' || cp == U'ё') return U'е';
  return cp;
}

// The reverse of decode. For "е", U+0435, the two-byte branch gives C0 | 10 = D0 and 80 | 35 = B5.
// The code point is not checked here.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!decode(text, i)) return false;
  }
  return true;
}

size_t codePointCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    if (!decode(text, i)) ++i;  // a stray byte counts as one character
  }
  return count;
}

std::string comparisonKey(std::string_view text) {
  std::string key;
  for (size_t i = 0; i < text.size();) {
    const auto cp = decode(text, i);
    if (!cp) {
      // Kept as it is, so texts that differ only in a malformed byte do not end up with the same
      // key.
      key += text[i++];
      continue;
    }
    append(key, lowerCase(*cp));
  }
  return key;
}

std::u32string comparisonLetters(std::string_view text) {
  std::u32string letters;
  for (size_t i = 0; i < text.size();) {
    if (const auto cp = decode(text, i)) {
      letters += lowerCase(*cp);
    } else {
      ++i;
    }
  }
  return letters;
}

std::string toUtf8(std::u32string_view letters) {
  std::string out;
  for (const char32_t cp : letters) append(out, cp);
  return out;
}

}  // namespace wordsdb
