// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/level_config.h"

#include <gtest/gtest.h>

namespace {

using boards::level_config::init;

TEST(LevelTable, FortyFiveLevelsWithinTheIconsAndTheClocksRanges) {
  const auto& table = init();
  ASSERT_EQ(table.size(), 45);  // three pages of 15
  for (int n = 1; n <= table.size(); ++n) {
    const auto& level = table[n];
    EXPECT_GE(level.screens, 1) << n;
    EXPECT_LE(level.screens, 5) << n;  // "screen-x1".."screen-x5"
    EXPECT_GE(level.lives, 0) << n;
    EXPECT_LE(level.lives, 5) << n;  // "life-1".."life-5"
    EXPECT_GE(level.time, 0) << n;
    // A clock leaves at least a minute a board.
    if (level.time > 0) {
      EXPECT_GE(level.time, 60 * level.screens) << n;
    }
  }
  EXPECT_THROW(table[0], std::out_of_range);
  EXPECT_THROW(table[46], std::out_of_range);
}

TEST(LevelTable, TheRampRunsFromGentleToHard) {
  const auto& table = init();
  const auto& first = table[1];
  EXPECT_EQ(first.screens, 1);
  EXPECT_EQ(first.time, 0);
  EXPECT_EQ(first.lives, 0);
  const auto& last = table[table.size()];
  EXPECT_EQ(last.screens, 5);
  EXPECT_EQ(last.lives, 1);
  EXPECT_GT(last.time, 0);
  EXPECT_LE(last.time / last.screens, 90);
  // Each page asks at least as much as the one before: more boards, fewer lives.
  for (int page = 1; page < 3; ++page) {
    int boards[2] = {0, 0}, lifeLimit[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
      // With page 1, p 0 sums levels 1 to 15 and p 1 levels 16 to 30; page 2 compares 16 to 30
      // with 31 to 45.
      for (int n = (page - 1 + p) * 15 + 1; n <= (page + p) * 15; ++n) {
        boards[p] += table[n].screens;
        // 0 lives counts as 6, one above the highest limit of 5, so it ranks as the mildest level
        // and not the strictest.
        lifeLimit[p] += table[n].lives == 0 ? 6 : table[n].lives;
      }
    }
    EXPECT_GT(boards[1], boards[0]) << "page " << page + 1;
    EXPECT_LT(lifeLimit[1], lifeLimit[0]) << "page " << page + 1;
  }
}

}  // namespace
