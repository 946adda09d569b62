// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A decimal number read from the whole of a text, the same way everywhere:
// std::from_chars where the standard library has it for floating point, and
// where it does not (the browser build's library) strtod held to the same
// form: no leading blanks, no plus sign, no hexadecimal.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// The stand-in for std::from_chars, always built so the two can be compared.
inline std::optional<double> parseDecimalByStrtod(std::string_view text) {
  if (text.empty() || text.find_first_of("xXpP") != std::string_view::npos) return std::nullopt;
  const char first = text.front();
  const bool startsANumber = first == '-' || first == '.' || (first >= '0' && first <= '9') ||
                             first == 'i' || first == 'I' || first == 'n' || first == 'N';
  if (!startsANumber) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
  return value;
}

inline std::optional<double> parseDecimal(std::string_view text) {
#if defined(__cpp_lib_to_chars)
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
#else
  return parseDecimalByStrtod(text);
#endif
}

}  // namespace engine
