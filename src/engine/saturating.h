// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-number sums that stop at the ends of their type instead of wrapping
// round: scores, clocks and counters come from records and files a player
// can edit, and one more pair or one more second must never turn them over.
#include <limits>
#include <type_traits>
#include <utility>

namespace engine {

template <typename T>
requires std::is_integral_v<T>
constexpr T saturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <typename T>
requires std::is_integral_v<T>
constexpr T saturatingSub(T a, T b) {
  T difference{};
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// `value` brought into the range of T, its nearer end when it lies outside.
template <typename T, typename From>
requires std::is_integral_v<T> && std::is_integral_v<From>
constexpr T saturatingCast(From value) {
  if (std::cmp_less(value, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (std::cmp_greater(value, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace engine
