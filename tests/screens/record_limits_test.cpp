// SPDX-License-Identifier: GPL-3.0-or-later
// Scores, clocks and board counts at the ends of what a record or the wall
// clock can hold: one more pair, one more wrong pair or one more board holds
// them at that end instead of turning them over.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "screens/duel_rules.h"
#include "screens/relax_rules.h"
#include "screens/support/screen_fixture.h"
#include "screens/versus_mistake.h"
#include "screens/versus_time.h"
#include "screens/zen_rules.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

int64_t scoreOf(const screens::ModeRules& rules) {
  if (const auto* duel = dynamic_cast<const screens::DuelRules*>(&rules)) return duel->score();
  return dynamic_cast<const screens::RelaxRules&>(rules).score();
}

struct LimitCase {
  const char* label;
  screens::RulesFactory rules;
  json record;
  std::function<void(ScreenFixture&)> play;
  std::function<void(ScreenFixture&)> check;
  int64_t builtAt = 1700000000;  // the wall clock when the screen is built
};

void pairOne(ScreenFixture& f) {
  f.pair(f.tileOf("w1.1"), f.tileOf("w1.2"));
}

void wrongOne(ScreenFixture& f) {
  f.pair(f.tileOf("w13.1"), f.tileOf("w14.1"));
  f.engine.advance(520);
}

std::function<void(ScreenFixture&)> scoreIs(int64_t expected) {
  return [expected](ScreenFixture& f) {
    EXPECT_EQ(scoreOf(f.screen().rules()), expected);
    EXPECT_EQ(f.textOf("score"), std::to_string(expected));
    EXPECT_TRUE(f.screen().isPlaying());
  };
}

// The record of the board that follows a cleared one.
std::function<void(ScreenFixture&)> nextBoardHas(const char* key, int64_t expected) {
  return [key, expected](ScreenFixture& f) {
    f.engine.advance(1600);  // through the loading window, where there is one
    ASSERT_FALSE(f.changes.empty());
    EXPECT_EQ(f.changes.back().params[key], expected);
  };
}

TEST(RecordLimits, PairsAndBoardsHoldNumbersAtTheEndsOfTheirRange) {
  const LimitCase cases[] = {
      {"relax: a pair on the highest score",
       screens::makeRelaxRules,
       {{"current_score", INT64_MAX}},
       pairOne,
       scoreIs(INT64_MAX)},
      {"relax: a wrong pair on the lowest score",
       screens::makeRelaxRules,
       {{"current_score", INT64_MIN}},
       wrongOne,
       scoreIs(INT64_MIN)},
      {"relax: the board after the last one countable",
       screens::makeRelaxRules,
       {{"current_screen", INT64_MAX}},
       [](ScreenFixture& f) { f.clearBoard(); },
       nextBoardHas("current_screen", INT64_MAX)},
      {"zen: a pair winds the longest clock no further",
       screens::makeZenRules,
       {{"time_left", INT_MAX}, {"current_score", INT64_MAX}},
       pairOne,
       [](ScreenFixture& f) {
         EXPECT_EQ(f.screen().timeLeft(), INT_MAX);
         scoreIs(INT64_MAX)(f);
       }},
      {"duel: a pair on the highest score",
       screens::makeVersusMistakeRules,
       {{"status", 2}, {"current_score", INT64_MAX}},
       pairOne,
       scoreIs(INT64_MAX)},
      {"clock duel: the board after the last one countable",
       screens::makeVersusTimeRules,
       {{"status", 2}, {"current_screen", INT64_MAX}},
       [](ScreenFixture& f) { f.clearBoard(); },
       nextBoardHas("current_screen", INT64_MAX)},
      // A wall clock set from one end of its range to the other between two
      // pairs: the seconds between them hold at the end, a slow pair.
      {"relax: the wall clock leaps across its whole range",
       screens::makeRelaxRules,
       {{"current_score", 10}},
       [](ScreenFixture& f) {
         f.wallClock = INT64_MAX;
         pairOne(f);
       },
       scoreIs(11),
       INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScreenFixture f;
    f.useRules(c.rules);
    f.wallClock = c.builtAt;
    f.open(c.record);
    c.play(f);
    c.check(f);
  }
}

}  // namespace
