// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/utf8.h"

namespace engine::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The smallest code point each length may carry; below it the form is overlong.
constexpr char32_t kShortestForm[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

int sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::optional<char32_t> decode(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (at >= text.size()) return std::nullopt;
  const unsigned char lead = byte(at);
  if (lead < 0x80) return text[at++];
  if (lead < 0xC0 || lead > 0xF7) return std::nullopt;
  const int count = sequenceLength(lead);
  if (text.size() - at < static_cast<std::size_t>(count)) return std::nullopt;
  char32_t codePoint = lead & (0x7F >> count);
  for (int k = 1; k < count; ++k) {
    if (!isContinuation(byte(at + k))) return std::nullopt;
    codePoint = (codePoint << 6) | (byte(at + k) & 0x3F);
  }
  if (codePoint < kShortestForm[count] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return std::nullopt;
  }
  at += count;
  return codePoint;
}

bool isValid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!decode(text, at)) return false;
  }
  return true;
}

std::size_t length(std::string_view text) {
  std::size_t count = 0;
  forEachCharacter(text, [&](std::string_view, std::optional<char32_t>) { ++count; });
  return count;
}

std::size_t lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  // A character is at most four bytes: look back that far for the lead of a
  // well-formed one that ends the text; otherwise the last byte stands alone.
  const std::size_t last = text.size() - 1;
  for (std::size_t back = 1; back <= 3 && back <= last; ++back) {
    const std::size_t start = last - back;
    if (isContinuation(static_cast<unsigned char>(text[start]))) continue;
    std::size_t at = start;
    if (decode(text, at) && at == text.size()) return start;
    break;
  }
  return last;
}

void append(std::string& out, char32_t codePoint) {
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace engine::utf8
