// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/parse_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>

namespace engine {
namespace {

std::optional<double> byFromChars(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The browser build reads numbers with the strtod stand-in: whatever the
// desktop's from_chars takes or refuses, it must take or refuse alike, or a
// driver command or a server's reply would mean one thing on the desktop and
// another in a page.
TEST(ParseDecimal, TheStandInReadsWhatFromCharsReads) {
  for (const std::string text :
       {"1",   "0",    "-0",   "42.5",  "-3.25", ".5",  "5.",    "1e3", "1E-3", "-2.5e+2",
        "007", "inf",  "-inf", "nan",   "",      " 1",  "1 ",    "+1",  "-",    "--1",
        "-+1", "0x10", "1e",   "1.2.3", "abc",   "1,5", "1e400", "\t2", "2\n"}) {
    SCOPED_TRACE("\"" + text + "\"");
    const std::optional<double> desktop = byFromChars(text);
    const std::optional<double> page = parseDecimalByStrtod(text);
    ASSERT_EQ(page.has_value(), desktop.has_value());
    if (!desktop || *desktop != *desktop) continue;  // nan equals nothing
    EXPECT_EQ(*page, *desktop);
  }
}

}  // namespace
}  // namespace engine
