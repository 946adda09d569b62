// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/formatting.h"

#include <cmath>
#include <cstdio>

namespace tinkerloom {

std::string timeFormat(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string spare_number(double value, std::string_view separator) {
  // A value such as -0.5 rounds up to negative zero; fabs and the test below make that "0",
  // without a sign.
  const double whole = std::ceil(value);
  char digits[400];  // the largest double has 309 digits
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(whole));
  const std::string magnitude = digits;
  std::string text = whole < 0 ? "-" : "";
  // Longer numbers keep being grouped by three.
  for (size_t i = 0; i < magnitude.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: in 1234567 before the 2
    // and the 5.
    if (i > 0 && (magnitude.size() - i) % 3 == 0) text.append(separator);
    text += magnitude[i];
  }
  return text;
}

double smart_round(double value) {
  return std::copysign(std::ceil(std::fabs(value)), value);
}

double round100(double value) {
  return std::ceil(value * 100) / 100;
}

std::vector<int> decToBits(int64_t value) {
  std::vector<int> bits;
  // 6 gives 0, 1, 1.
  for (; value > 0; value /= 2) bits.push_back(static_cast<int>(value % 2));
  return bits;
}

}  // namespace tinkerloom
