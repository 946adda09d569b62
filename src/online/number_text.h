// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers read from server replies and identifiers: an optional sign, digits
// with at most one decimal point, and an optional exponent. Hexadecimal,
// "inf", "nan" and empty texts are not numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace online {

std::optional<double> readNumber(std::string_view text);
// The same after trimming surrounding white space.
std::optional<double> readTrimmedNumber(std::string_view text);
// The whole part of a finite number, held at the nearest 64-bit limit when it
// lies beyond them: a cast of such a value has no defined result.
int64_t saturatedWhole(double value);
// Whole numbers without a fraction ("143300"), others in up to 14 digits.
std::string numberText(double value);

}  // namespace online
