// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace online {
namespace {

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether the whole text matches sign? digits* (. digits*)? ([eE] sign? digits+)?
// with at least one digit before the exponent.
bool matchesNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissaDigits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
  }
  // Refuses texts such as ".", "-" or "e5", which have no digit before the exponent.
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // Anything left over fails the match: "12px" stops at position 2 of 4.
  return i == text.size();
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
  if (!matchesNumber(text)) return std::nullopt;
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  // "1e999" fits the grammar but overflows to infinity, so it is refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> readTrimmedNumber(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return readNumber(text);
}

int64_t saturatedWhole(double value) {
  using Limits = std::numeric_limits<int64_t>;
  // 2^63 is exact as a double, unlike the largest int64_t.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  const double whole = std::floor(value);
  if (whole >= kTwoTo63) return Limits::max();
  // The test is strict because -2^63 itself fits in an int64_t, while 2^63 does not.
  if (whole < -kTwoTo63) return Limits::min();
  return static_cast<int64_t>(whole);
}

std::string numberText(double value) {
  char buffer[32];
  // The bound keeps the cast to long long in range; a whole 1e15 takes the other branch and prints
  // as "1e+15".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
  }
  return buffer;
}

}  // namespace online
