// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small value helpers: clock texts, numbers with grouped digits, rounding,
// bits of a number, a random pick from a list and a deep copy of a record.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace tinkerloom {

// "MM:SS" with each part padded to two digits; 100 minutes or more are written
// in full ("100:00"). Negative seconds are not meaningful and read as 0.
std::string timeFormat(int64_t seconds);

// The value rounded up to a whole number, its digits grouped by three from the
// right with `separator` between the groups, "-" in front when negative:
// 1234567 → "1.234.567", -1234.5 → "-1.234" (the ceiling comes first).
std::string spare_number(double value, std::string_view separator = ".");

// Rounded away from zero: 2.1 → 3, -2.1 → -3, 2 → 2.
double smart_round(double value);

// Rounded up to two decimals in double precision: 1.231 → 1.24, -1.239 → -1.23.
double round100(double value);

// The bits of a whole number, least significant first; 0 and negative numbers
// give none.
std::vector<int> decToBits(int64_t value);

// One entry of the list, each with the same chance. Throws
// std::invalid_argument on an empty list.
template <class T>
const T& randomizePhrase(engine::Random& random, const std::vector<T>& phrases) {
  if (phrases.empty()) throw std::invalid_argument("randomizePhrase: empty list");
  return phrases[static_cast<size_t>(random.between(0, static_cast<int64_t>(phrases.size()) - 1))];
}

}  // namespace tinkerloom
