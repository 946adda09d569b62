// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/formatting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace tinkerloom;

TEST(TimeFormat, PadsEachPartAndWritesLongMinutesInFull) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00"},   {5, "00:05"},    {59, "00:59"},    {60, "01:00"},    {125, "02:05"},
      {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"}, {6061, "101:01"}, {-3, "00:00"}};
  // Minutes are not folded into hours: 6061 = 101 × 60 + 1 gives "101:01". A negative time shows
  // as zero.
  for (const auto& [seconds, text] : cases) EXPECT_EQ(timeFormat(seconds), text) << seconds;
}

TEST(SpareNumber, GroupsTheCeilingByThreesAndKeepsTheSign) {
  struct Case {
    double value;
    const char* separator;
    const char* text;
  };
  const Case cases[] = {
      {12, ".", "12"},
      {999, ".", "999"},
      {999.2, ".", "1.000"},
      {1234, ".", "1.234"},
      {123456, ".", "123.456"},
      {1234567, ".", "1.234.567"},
      {1234567, " ", "1 234 567"},
      {123456789012, ".", "123.456.789.012"},
      {1234567890123, ".", "1.234.567.890.123"},
      {-1234.5, ".", "-1.234"},
      {-0.5, ".", "0"},  // the ceiling is 0: no sign on it
      {-12, ".", "-12"},
      {1234, "", "1234"},
      {1234567, ", ", "1, 234, 567"},
  };
  // The value is rounded up before it is grouped, so 999.2 becomes 1000 and gains a separator,
  // while -1234.5 becomes -1234.
  for (const Case& c : cases) {
    EXPECT_EQ(spare_number(c.value, c.separator), c.text) << c.value << " '" << c.separator << "'";
  }
  EXPECT_EQ(spare_number(1234567), "1.234.567");
}

TEST(Rounding, SmartRoundGoesAwayFromZeroAndRound100UpToTwoDecimals) {
  const std::pair<double, double> smart[] = {{2.1, 3}, {-2.1, -3}, {2, 2}, {-2, -2}, {0.01, 1}};
  for (const auto& [value, rounded] : smart) EXPECT_EQ(smart_round(value), rounded) << value;
  // 1.1 * 100 lies just above 110 in double precision, so it rounds up to 1.11.
  const std::pair<double, double> hundredths[] = {
      {1.231, 1.24}, {-1.239, -1.23}, {1.1, 1.11}, {2.5, 2.5}, {-0.001, 0}};
  for (const auto& [value, rounded] : hundredths)
    EXPECT_DOUBLE_EQ(round100(value), rounded) << value;
}

TEST(DecToBits, LeastSignificantFirstAndNothingForZeroOrLess) {
  // Index i holds the bit worth 2^i: 6 = 0·1 + 1·2 + 1·4 gives {0, 1, 1}.
  const std::pair<int64_t, std::vector<int>> cases[] = {{6, {0, 1, 1}},    {1, {1}}, {5, {1, 0, 1}},
                                                        {8, {0, 0, 0, 1}}, {0, {}},  {-6, {}}};
  for (const auto& [value, bits] : cases) EXPECT_EQ(decToBits(value), bits) << value;
}

TEST(RandomizePhrase, EveryEntryComesUpAndOnlyEntriesOfTheList) {
  engine::Random random(7);
  const std::vector<std::string> phrases = {"Great!", "Well done!", "Super!"};
  std::map<std::string, int> seen;
  // With 3000 fair picks a phrase's count has a standard deviation of about 26, so the tolerance
  // of 150 below is nearly six of them.
  for (int i = 0; i < 3000; ++i) ++seen[randomizePhrase(random, phrases)];
  ASSERT_EQ(seen.size(), phrases.size());
  // Equal chances: each of the three gets close to a third of the picks.
  for (const auto& [phrase, count] : seen) EXPECT_NEAR(count, 1000, 150) << phrase;
  EXPECT_THROW(randomizePhrase(random, std::vector<std::string>{}), std::invalid_argument);
}

}  // namespace
