// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/clock_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockText, MinutesAndTwoDigitSeconds) {
  const struct {
    int seconds;
    const char* reads;
  } cases[] = {
      {65, "1:05"}, {600, "10:00"}, {5, "0:05"},  {59, "0:59"},
      {60, "1:00"}, {0, "0:00"},    {-3, "0:00"}, {3599, "59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(widgets::clockText(c.seconds), c.reads) << c.seconds;
}

}  // namespace
