// SPDX-License-Identifier: GPL-3.0-or-later
// The duel against the clock: 180 seconds of board time per turn, carried
// from board to board, wrong pairs that cost nothing, and screens between
// boards that never run a clock.
#include "screens/versus_time.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens::DuelRules;
using screens_test::ScreenFixture;

// Uses the exact 28-word board by default, so tests can name tiles such as w13.1 without looking
// at what was drawn.
struct ClockDuelFixture : ScreenFixture {
  explicit ClockDuelFixture(const boards_test::WordRows& rows = screens_test::exactBoardWords())
      : ScreenFixture(rows) {
    useRules(screens::makeVersusTimeRules);
  }
  DuelRules& rules() const { return dynamic_cast<DuelRules&>(screen().rules()); }
  // The 5 ms on top puts the clock just past the whole second, so the tick due at that moment has
  // run.
  void seconds(int count) { engine.advance(count * 1000.0 + 5); }
  void press(const std::string& button) {
    tapObject(button);
    engine.advance(10);
  }
  const json& follow() {
    EXPECT_EQ(changes.back().scene, "versustime");
    open(changes.back().params);
    // As the reference points into changes, it is to be read before another change is recorded.
    return changes.back().params;
  }
};

// The text stays at infinity until the first tick. 121 seconds less one is 120, shown as 2:00, and
// 66 less one is 65, shown as 1:05 with its zero. A time of 0 counts as none given, so the turn
// starts from 180 and reads 2:59.
TEST(ClockDuelClock, ReadsInfinityForTheFirstSecondThenCountsDownPadded) {
  const struct {
    json params;
    int after;
    const char* text;
  } cases[] = {
      {{{"status", 2}}, 0, "∞"},
      {{{"status", 2}}, 1, "2:59"},
      {{{"status", 2}, {"time_left", 121}}, 1, "2:00"},
      {{{"status", 2}, {"time_left", 66}}, 1, "1:05"},
      {{{"status", 2}, {"time_left", 0}}, 1, "2:59"},  // no usable time: a full turn
  };
  for (const auto& c : cases) {
    ClockDuelFixture f;
    f.open(c.params);
    // With a count of 0 this still advances 5 ms, too short for a tick.
    f.seconds(c.after);
    EXPECT_EQ(f.textOf("clock"), c.text) << c.params << " after " << c.after;
  }
}

TEST(ClockDuelTurn, WrongPairsNeitherEndTheTurnNorCostPoints) {
  ClockDuelFixture f;
  f.open({{"status", 2}, {"player", 1}, {"current_score", 4}});
  for (int i = 0; i < 3; ++i) {
    // Without the bridge these two share no category. Going round three times shows that the tiles
    // can be chosen again after each reset.
    f.pair(f.tileOf("w13.1"), f.tileOf("w14.1"));
    EXPECT_EQ(f.look(f.tileOf("w13.1")), "wrong");
    f.engine.advance(screens::kWrongResetMs + 20);
    EXPECT_EQ(f.look(f.tileOf("w13.1")), "normal");
  }
  EXPECT_TRUE(f.screen().isPlaying());
  EXPECT_EQ(f.textOf("score"), "4");
  // No turn has ended and no board was cleared, so nothing is counted as played.
  EXPECT_EQ(f.playedGames(), 0);
}

TEST(ClockDuelTurn, RunningOutOfTimeEndsTheTurnAndPlayerTwoStartsWithAFullClock) {
  ClockDuelFixture f;
  f.open({{"status", 2}, {"player", 1}, {"time_left", 3}, {"current_score", 8}});
  // Uses up all of the 3 seconds carried in; the 8 points carried in are then what the window
  // reports.
  f.seconds(3);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(f.textOf("line-1"), "Player 1:");
  EXPECT_EQ(f.textOf("line-2"), "You earned 8 points.");
  EXPECT_EQ(f.playedGames(), 1);
  f.press("window-continue-button");
  const json& handOver = f.follow();
  EXPECT_EQ(handOver["player"], 2);
  EXPECT_EQ(handOver["player1_score"], 8);
  EXPECT_EQ(f.textOf("line-1"), "Play until time ends");

  // More than two full turns of 180 seconds, so a clock running behind this screen would have
  // ended one.
  f.seconds(400);  // the hand-over screen left open for minutes
  EXPECT_TRUE(f.changes.size() == 1 && f.screen().isPlaying()) << "no clock between boards";
  EXPECT_EQ(f.find("result-window"), nullptr);
  f.press("window-start-button");
  // With no time in the parameters the next board falls back to a full turn, so player 2 does not
  // inherit player 1's empty clock.
  EXPECT_FALSE(f.changes.back().params.contains("time_left"));
  f.follow();
  f.seconds(1);
  EXPECT_EQ(f.textOf("clock"), "2:59");
}

TEST(ClockDuelTurn, AClearedBoardCarriesTheTimeLeftAndTheClockStandsStillMeanwhile) {
  ClockDuelFixture f;
  f.open({{"status", 2}, {"player", 2}, {"time_left", 96}, {"current_score", 1}});
  // One tick takes 96 down to 95, which is the value the cleared board must hand on.
  f.seconds(1);
  f.clearBoard();
  ASSERT_EQ(f.changes.size(), 1u) << "straight on, no loading window";
  EXPECT_EQ(f.changes[0].params["time_left"], 95);
  EXPECT_EQ(f.changes[0].params["current_screen"], 2);
  EXPECT_EQ(f.interstitials, 0);
  EXPECT_FALSE(f.screen().clockRunning());
  // Well beyond the 95 seconds left, so a clock still running on the cleared board would bring up
  // the result window.
  f.seconds(200);
  EXPECT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.find("result-window"), nullptr) << "a cleared board never times out";
  f.follow();
  f.seconds(1);
  // The next board starts from 95, and one tick gives 94 seconds, 1:34. The 200 seconds spent in
  // between are not charged.
  EXPECT_EQ(f.textOf("clock"), "1:34");
}

TEST(ClockDuelTurn, ADeadBoardEndsTheTurnBeforeTheTimeIsUp) {
  ClockDuelFixture f(screens_test::exactBoardWords(true));
  f.open({{"status", 2}, {"player", 1}});
  // Leaves the four tiles of categories 1 and 2; the bridge pair below then strands w1.2 and w2.2.
  for (int c = 3; c <= 14; ++c) {
    const std::string n = std::to_string(c);
    f.pair(f.tileOf("w" + n + ".1"), f.tileOf("w" + n + ".2"));
  }
  f.engine.advance(450);
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
  f.engine.advance(450);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(f.textOf("line-1"), "Player 1:");
  // The turn ended by the board and not by time, so the clock has to be stopped explicitly or it
  // could end the turn again.
  EXPECT_FALSE(f.screen().clockRunning());
}

TEST(ClockDuelScreens, RestartCancelsTheClockAndTheResultRunsNone) {
  ClockDuelFixture f;
  f.open({{"status", 2}, {"player", 2}, {"time_left", 2}, {"player1_score", 5}});
  f.tapObject("restart-button");
  f.tapObject("yes-button");
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].params, json::object());
  f.seconds(5);
  EXPECT_EQ(f.find("result-window"), nullptr) << "a left board never times out";

  f.open({{"status", 3}, {"player", 2}, {"player1_score", 5}, {"player2_score", 5}});
  f.seconds(400);
  EXPECT_EQ(f.textOf("line-1"), "Draw!");
  EXPECT_EQ(f.find("result-window"), nullptr);
  EXPECT_EQ(f.changes.size(), 1u);
}

}  // namespace
