// SPDX-License-Identifier: GPL-3.0-or-later
// The relax game: points by speed, a point lost per wrong pair, the score
// carried from board to board, and the points in the game-over window.
#include "screens/relax_rules.h"

#include <gtest/gtest.h>

#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

// The screen fixture with the relax rules set on construction, so a test only has to open a
// record. The shown words depend on the language, and the helpers find tiles by prefix and number
// in either one.
struct RelaxFixture : ScreenFixture {
  explicit RelaxFixture(const boards_test::WordRows& rows = screens_test::exactBoardWords(),
                        const std::string& lang = "en")
      : ScreenFixture(rows, lang), prefix(lang == "ru" ? "с" : "w") {
    useRules(screens::makeRelaxRules);
  }
  std::string prefix;  // of the shown words: "w1.1" in English, "с1.1" in Russian
  // The cast throws if the open screen runs other rules, so a wrong setup cannot pass as a score.
  int64_t score() const { return dynamic_cast<screens::RelaxRules&>(screen().rules()).score(); }
  // A drawn pair of category c ("w<c>.1" and "w<c>.2").
  void pairCategory(int c) {
    const std::string n = std::to_string(c);
    pair(tileOf(prefix + n + ".1"), tileOf(prefix + n + ".2"));
  }
  // The two tiles stay on the board, so this can be repeated as long as neither category 13 nor 14
  // has been paired away. The 520 ms let the mistake play out before the next tap.
  void wrongPair() {
    pair(tileOf(prefix + "13.1"), tileOf(prefix + "14.1"));
    engine.advance(520);
  }
  // Every pair but the bridged ones, leaving w1.1, w1.2, w2.1 and w2.2.
  void strandBoard() {
    for (int c = 3; c <= 14; ++c) pairCategory(c);
    engine.advance(450);
    // Afterwards w1.2 and w2.2 are left with no common category. This works only on words built
    // with the bridge.
    pair(tileOf(prefix + "1.1"), tileOf(prefix + "2.1"));  // they share only the bridge category
    engine.advance(450);
  }
};

// Up to 3 seconds a pair is worth 3 points, at 4 and 5 seconds 2, from 6 seconds on 1. A negative
// gap, from a wall clock set back, counts as quick.
TEST(RelaxScoring, TheSpeedMultiplierFollowsTheSecondsSinceThePreviousPair) {
  const struct {
    int64_t seconds;
    int points;
  } cases[] = {{0, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 1}, {600, 1}, {-2, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(screens::score_multiplier(c.seconds), c.points) << c.seconds;
}

// In Russian the form follows the last digit, 21 like 1 and 22 like 2, except that 11 to 14 take
// the plural form, and so do 111 and 114. English has the singular for 1 alone. Zero and negative
// scores get a sentence without a number.
TEST(RelaxScoring, ThePointsLineTakesTheNounFormTheNumberAsks) {
  const struct {
    const char* lang;
    int64_t score;
    const char* line;
  } cases[] = {
      {"en", 21, "You earned 21 points."},       {"ru", 21, "Вы набрали 21 очко."},
      {"en", 1, "You earned 1 point."},          {"ru", 1, "Вы набрали 1 очко."},
      {"en", 12, "You earned 12 points."},       {"ru", 12, "Вы набрали 12 очков."},
      {"en", 7, "You earned 7 points."},         {"ru", 7, "Вы набрали 7 очков."},
      {"en", 11, "You earned 11 points."},       {"ru", 11, "Вы набрали 11 очков."},
      {"ru", 111, "Вы набрали 111 очков."},      {"ru", 22, "Вы набрали 22 очка."},
      {"ru", 114, "Вы набрали 114 очков."},      {"ru", 10, "Вы набрали 10 очков."},
      {"en", 0, "You did not earn any points."}, {"ru", -3, "Вы не набрали очков."},
  };
  for (const auto& c : cases) {
    // No screen is opened; the fixture only supplies the context with the language's texts.
    ScreenFixture f(screens_test::exactBoardWords(), c.lang);
    EXPECT_EQ(screens::pointsLine(f.ctx, c.score), c.line) << c.lang << " " << c.score;
  }
}

// Each field falls back on its own. Board 0 becomes 1, since boards count from 1, and a score
// given as a string becomes 0. A negative score is a valid one and is kept.
TEST(RelaxRecord, AMissingOrUnusableFieldStartsANewGame) {
  const struct {
    json params;
    int64_t board, score;
  } cases[] = {
      {nullptr, 1, 0},
      {json::object(), 1, 0},
      {{{"current_screen", 4}, {"current_score", -2}}, 4, -2},
      {{{"current_screen", 0}, {"current_score", "7"}}, 1, 0},
      {{{"current_screen", 700}, {"current_score", 5000}}, 700, 5000},
  };
  for (const auto& c : cases) {
    const auto board = screens::RelaxBoard::from(c.params);
    EXPECT_EQ(board.current_screen, c.board) << c.params;
    EXPECT_EQ(board.current_score, c.score) << c.params;
  }
}

TEST(RelaxBoard, TheBarShowsInfinityAndTheScoreAndNothingEndsByTimeOrMistakes) {
  RelaxFixture f;
  f.open(nullptr);
  EXPECT_EQ(f.textOf("score"), "0");
  for (const char* absent : {"lives", "board-icon", "points-icon"}) {
    EXPECT_EQ(f.find(absent), nullptr) << absent;
  }
  for (int wrong = 1; wrong <= 8; ++wrong) f.wrongPair();
  // 200 seconds of engine time, to show that no countdown is running.
  f.engine.advance(200000);
  EXPECT_EQ(f.textOf("clock"), "∞");
  EXPECT_TRUE(f.screen().isPlaying());
  EXPECT_EQ(f.score(), -8);
  EXPECT_EQ(f.textOf("score"), "-8");
  // Eight mistakes and a long wait ended nothing, so no game is counted.
  EXPECT_EQ(f.playedGames(), 0);
}

// Each pair is timed from the one before it; the first from the screen's build.
TEST(RelaxBoard, PairsScoreByTheSecondsSinceThePreviousPair) {
  RelaxFixture f;
  f.open(nullptr);
  const struct {
    int64_t wait;  // wall-clock seconds before the pair
    int64_t total;
  } steps[] = {{3, 3}, {4, 5}, {5, 7}, {6, 8}, {0, 11}, {40, 12}};
  int c = 1;
  for (const auto& step : steps) {
    // Only the wall clock decides the points. The engine time advanced below does not move it, so
    // each gap is exactly the wait given here.
    f.wallClock += step.wait;
    // A new category each time, because a paired one is gone from the board. The sums run 3, +2,
    // +2, +1, +3, +1.
    f.pairCategory(c++);
    EXPECT_EQ(f.score(), step.total) << "after waiting " << step.wait;
    EXPECT_EQ(f.textOf("score"), std::to_string(step.total)) << "at once, before the follow-up";
    f.engine.advance(450);
  }
}

// The score has no floor at zero: -1 and then a quick pair's 3 points make 2.
TEST(RelaxBoard, AWrongPairAtZeroGoesBelowZeroAndAPairLaterCountsFromThere) {
  RelaxFixture f;
  f.open(nullptr);
  f.wrongPair();
  EXPECT_EQ(f.textOf("score"), "-1");
  f.pairCategory(1);
  EXPECT_EQ(f.textOf("score"), "2");
}

TEST(RelaxBoards, AClearedBoardCarriesTheScoreToTheNextThroughTheLoadingWindow) {
  RelaxFixture f;
  f.open({{"current_screen", 6}, {"current_score", 20}});
  f.wrongPair();
  // The first pair comes after 10 seconds and earns 1 point. The clock then stands still, so the
  // other 13 are quick: 20 - 1 + 1 + 39 = 59, with 10 seconds elapsed.
  f.wallClock += 10;
  f.clearBoard();  // 1 point for the first pair, 3 for each of the other 13
  EXPECT_EQ(f.playedGames(), 1);
  EXPECT_NE(f.find("overlay"), nullptr);
  EXPECT_TRUE(f.changes.empty()) << "the loading window comes first";
  // Long enough for the loading window to finish and ask for the next scene.
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "relax");
  EXPECT_EQ(
      f.changes[0].params,
      json({{"current_screen", 7}, {"current_score", 20 - 1 + 1 + 39}, {"elapsed_seconds", 10}}));
  EXPECT_EQ(f.interstitials, 1);
  EXPECT_EQ(f.find("result-window"), nullptr) << "no level window in this game";

  // The next board keeps the score, and its first pair is timed from its own start.
  f.open(f.changes[0].params);
  EXPECT_EQ(f.textOf("score"), "59");
  f.pairCategory(1);
  EXPECT_EQ(f.score(), 62);
}

TEST(RelaxGameOver, ADeadBoardShowsThePointsInsteadOfTheReason) {
  const struct {
    const char* lang;
    json record;
    const char* points;
  } cases[] = {
      {"en", {{"current_score", 2}}, "You earned 41 points."},  // 2 + 13 quick pairs
      {"ru", {{"current_score", 2}}, "Вы набрали 41 очко."},
      {"en", {{"current_score", -39}}, "You did not earn any points."},
  };
  for (const auto& c : cases) {
    RelaxFixture f(screens_test::exactBoardWords(true), c.lang);
    f.open(c.record);
    f.strandBoard();
    ASSERT_FALSE(f.screen().isPlaying()) << c.points;
    auto* window = f.find("result-window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), &f.screen().topLayer());
    EXPECT_EQ(f.textOf("line-1"), f.ctx.services.text("game_over"));
    EXPECT_EQ(f.textOf("line-2"), c.points);
    EXPECT_EQ(f.playedGames(), 1);
  }
}

TEST(RelaxGameOver, RestartBeginsANewGameAndMenuLeavesFromWindowAndBar) {
  const struct {
    bool fromWindow;
    const char* button;
    const char* scene;
    double delayMs;
  } cases[] = {
      {true, "window-restart-button", "relax", 1500},
      {true, "window-menu-button", "menu", 500},
      {false, "restart-button", "relax", 1500},
      {false, "menu-button", "menu", 500},
  };
  for (const auto& c : cases) {
    RelaxFixture f(screens_test::exactBoardWords(true));
    f.open({{"current_screen", 3}, {"current_score", 12}});
    if (c.fromWindow) f.strandBoard();
    f.audio.clearRecords();
    f.tapObject(c.button);
    if (!c.fromWindow) f.tapObject("yes-button");  // the score carried is progress
    f.engine.advance(c.delayMs + 100);
    ASSERT_EQ(f.changes.size(), 1u) << c.button;
    EXPECT_EQ(f.changes[0].scene, c.scene) << c.button;
    EXPECT_EQ(f.changes[0].params, json::object()) << "neither board nor score: " << c.button;
    EXPECT_EQ(f.interstitials, 1) << c.button;
    bool clicked = false;
    for (const auto& play : f.audio.plays) clicked |= play.file == "sounds/click.mp3";
    EXPECT_EQ(clicked, !c.fromWindow) << "only the bar clicks: " << c.button;
  }
}

}  // namespace
