// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/parameter_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace {

using nlohmann::json;
using screens::ParameterRecord;

// The one rule every board screen reads its record's numbers by.
TEST(ParameterRecord, WholeNumbersAreIntegersHeldAtTheEndsOfTheirRange) {
  const struct {
    const char* field;  // the JSON text of the field's value
    std::optional<int64_t> whole;
    std::optional<int> small;
  } cases[] = {
      {"7", 7, 7},
      {"-2", -2, -2},
      {"0", 0, 0},
      {"9223372036854775807", INT64_MAX, INT_MAX},
      {"-9223372036854775808", INT64_MIN, INT_MIN},
      {"4294967297", 4294967297, INT_MAX},
      {"-4294967296", -4294967296, INT_MIN},
      // Unsigned beyond int64_t, and doubles beyond it either way.
      {"9300000000000000000", INT64_MAX, INT_MAX},
      {"18446744073709551615", INT64_MAX, INT_MAX},
      {"1e300", INT64_MAX, INT_MAX},
      {"9223372036854775808.0", INT64_MAX, INT_MAX},
      {"-1e300", INT64_MIN, INT_MIN},
      // A double in range is not a whole number of the record.
      {"2.0", std::nullopt, std::nullopt},
      {"2.5", std::nullopt, std::nullopt},
      {"-0.5", std::nullopt, std::nullopt},
      {"4.5e18", std::nullopt, std::nullopt},
      // Nor is anything but a number.
      {"\"7\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[7]", std::nullopt, std::nullopt},
      {"{\"n\":7}", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const json params = {{"n", json::parse(c.field)}};
    const ParameterRecord record(params);
    EXPECT_EQ(record.wholeNumber("n"), c.whole) << c.field;
    EXPECT_EQ(record.smallNumber("n"), c.small) << c.field;
  }
}

TEST(ParameterRecord, ARecordThatIsNoObjectHoldsNoFields) {
  for (const char* text : {"null", "[1,2]", "7", "\"n\"", "{}", "{\"other\":1}"}) {
    const json params = json::parse(text);
    const ParameterRecord record(params);
    EXPECT_EQ(record.wholeNumber("n"), std::nullopt) << text;
    EXPECT_EQ(record.array("n"), nullptr) << text;
  }
}

TEST(ParameterRecord, AnArrayFieldIsReadOnlyWhenItIsOne) {
  const json params = {{"list", {1, 2}}, {"text", "x"}};
  const ParameterRecord record(params);
  ASSERT_NE(record.array("list"), nullptr);
  EXPECT_EQ(*record.array("list"), json({1, 2}));
  EXPECT_EQ(record.array("text"), nullptr);
}

}  // namespace
