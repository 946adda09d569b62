// SPDX-License-Identifier: GPL-3.0-or-later
// The zen game: a 30-second clock that every pair winds up by 5, carried from
// board to board and standing still between them, and the points at the end.
#include "screens/zen_rules.h"

#include <gtest/gtest.h>

#include "app/scene_manager.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

// Plays zen boards through the real screen: the constructor installs makeZenRules, open() starts a
// board from JSON parameters, pairs and clock steps change it, and the tests read the labels, the
// rules' score and the recorded scene changes. Time has two sources, the engine's timers and
// wallClock, and second() moves them together, whereas a bare engine.advance leaves the wall clock
// still. A board's end is followed by taking the parameters in changes[0] and, where the next
// board matters, opening the same fixture with them. The last test goes round the fixture's rules
// and builds scenes from the registry.
struct ZenFixture : ScreenFixture {
  explicit ZenFixture(const boards_test::WordRows& rows = screens_test::exactBoardWords(),
                      const std::string& lang = "en")
      : ScreenFixture(rows, lang) {
    useRules(screens::makeZenRules);
  }
  // The cast is to a reference, so a screen running other rules throws std::bad_cast instead of
  // yielding a wrong score.
  int64_t score() const { return dynamic_cast<screens::ZenRules&>(screen().rules()).score(); }
  // Tiles are looked up as "w<category>.<word>": category 3 pairs w3.1 with w3.2, so both must
  // still be on the board.
  void pairCategory(int c) {
    const std::string n = std::to_string(c);
    pair(tileOf("w" + n + ".1"), tileOf("w" + n + ".2"));
  }
  // One second on both clocks: the board's timer and the wall clock.
  void second() {
    // Moved before the engine, so that timers fired by the advance already see the new second.
    wallClock += 1;
    engine.advance(1000);
  }
};

TEST(ZenRecord, ANewGameHasThirtySecondsAndACarriedTimeContinues) {
  // A carried time counts if it is a positive number: 0, -4 and the string "42" fall back to 30. A
  // missing board number becomes 1 and a missing score 0.
  const struct {
    json params;
    int64_t board, score;
    int time;
  } cases[] = {
      {nullptr, 1, 0, 30},
      {{{"current_screen", 3}, {"current_score", 17}, {"time_left", 42}}, 3, 17, 42},
      {{{"time_left", 0}}, 1, 0, 30},
      {{{"time_left", -4}}, 1, 0, 30},
      {{{"time_left", "42"}}, 1, 0, 30},
  };
  for (const auto& c : cases) {
    const auto board = screens::ZenBoard::from(c.params);
    EXPECT_EQ(board.relax.current_screen, c.board) << c.params;
    EXPECT_EQ(board.relax.current_score, c.score) << c.params;
    EXPECT_EQ(board.time_left, c.time) << c.params;
  }
}

TEST(ZenClock, ANewGameReadsInfinityForOneSecondThenCountsDown) {
  ZenFixture f;
  f.open(nullptr);
  EXPECT_EQ(f.textOf("clock"), "∞");
  // 970 + 40 = 1010 ms, just past the first tick. The label goes straight from the infinity sign
  // to 0:29 and does not show 0:30.
  f.engine.advance(970);
  EXPECT_EQ(f.textOf("clock"), "∞");
  f.engine.advance(40);
  EXPECT_EQ(f.textOf("clock"), "0:29");
  EXPECT_NE(f.find("points-icon"), nullptr);
  EXPECT_EQ(f.textOf("score"), "0");
  for (const char* absent : {"lives", "board-icon"}) EXPECT_EQ(f.find(absent), nullptr) << absent;
}

TEST(ZenClock, MoreThanAMinuteReadsAsMinutesAndSeconds) {
  ZenFixture f;
  f.open({{"time_left", 66}});
  // One tick is needed before the label shows figures: 66 - 1 = 65 seconds, read as 1:05.
  f.second();
  EXPECT_EQ(f.textOf("clock"), "1:05");
}

TEST(ZenClock, ThreeQuickPairsScoreNineAndLeaveFortyTwoSeconds) {
  ZenFixture f;
  f.open(nullptr);
  for (int c = 1; c <= 3; ++c) {
    // Pairing comes before the tick, so the time runs 30 + 5 - 1 = 34, then 38, then 42, and each
    // pair earns 3 points.
    f.pairCategory(c);
    f.second();
  }
  EXPECT_EQ(f.score(), 9);
  EXPECT_EQ(f.textOf("score"), "9");
  EXPECT_EQ(f.screen().timeLeft(), 42);  // 30 - 3 + 15
  EXPECT_EQ(f.textOf("clock"), "0:42");
}

// With one second left, the next tick ends the game unless a pair comes first.
TEST(ZenClock, APairInTheLastSecondSavesTheGame) {
  for (const bool pairFirst : {true, false}) {
    ZenFixture f;
    f.open({{"time_left", 1}, {"current_score", 4}});
    // With the pair the clock holds 1 + 5 = 6 and the tick leaves 5. Without it the same tick
    // takes 1 to 0 and the game is over.
    if (pairFirst) f.pairCategory(1);
    f.engine.advance(1010);
    if (pairFirst) {
      EXPECT_TRUE(f.screen().isPlaying());
      EXPECT_EQ(f.textOf("clock"), "0:05");
      EXPECT_EQ(f.find("result-window"), nullptr);
    } else {
      EXPECT_FALSE(f.screen().isPlaying());
      EXPECT_TRUE(f.screen().timedOut());
      EXPECT_EQ(f.textOf("line-1"), "Game over!");
      EXPECT_EQ(f.textOf("line-2"), "You earned 4 points.") << "the points, not the reason";
      EXPECT_EQ(f.playedGames(), 1);
    }
  }
}

TEST(ZenClock, WrongPairsCostAPointButNeverEndTheGame) {
  ZenFixture f;
  f.open({{"time_left", 100}});
  for (int wrong = 1; wrong <= 6; ++wrong) {
    // The two words belong to different categories, and a refused pair stays on the board, so the
    // same tiles serve all six rounds.
    f.pair(f.tileOf("w13.1"), f.tileOf("w14.1"));
    // Six rounds take 3.12 seconds, far less than the 100 given, so a time-out cannot be mistaken
    // for a penalty.
    f.engine.advance(520);
  }
  EXPECT_TRUE(f.screen().isPlaying());
  // The score has no floor at zero: six wrong pairs take it from 0 to -6.
  EXPECT_EQ(f.textOf("score"), "-6");
}

TEST(ZenBoards, AClearedBoardCarriesTimeAndScoreAndTheLoadingPauseCostsNoTime) {
  ZenFixture f;
  f.open({{"current_screen", 2}, {"current_score", 5}, {"time_left", 20}});
  for (int s = 0; s < 10; ++s) f.second();
  f.clearBoard();  // 14 pairs: 1 point for the first (10 s), 3 for each other
  // The clock stops as soon as the board is cleared. The 1600 ms below are longer than a tick, so
  // a clock still running would hand on 79 instead of 80.
  EXPECT_FALSE(f.screen().clockRunning());
  EXPECT_EQ(f.playedGames(), 1);
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "zen");
  const json expected = {{"current_screen", 3},
                         {"current_score", 5 + 1 + 39},
                         {"elapsed_seconds", 10},
                         {"time_left", 80}};
  EXPECT_EQ(f.changes[0].params, expected) << "20 - 10 + 14 * 5 seconds";
  EXPECT_EQ(f.interstitials, 1);
  EXPECT_EQ(f.find("result-window"), nullptr);

  // The handed-on parameters are opened as the next board, which again hides the figures until its
  // first tick: 80 - 1 = 79, or 1:19.
  f.open(f.changes[0].params);
  EXPECT_EQ(f.screen().timeLeft(), 80);
  EXPECT_EQ(f.textOf("clock"), "∞");
  f.second();
  EXPECT_EQ(f.textOf("clock"), "1:19");
  EXPECT_EQ(f.textOf("score"), "45");
}

TEST(ZenGameOver, ADeadBoardShowsThePointsAndRestartStartsAFreshGame) {
  ZenFixture f(screens_test::exactBoardWords(true));
  // At 3 points a quick pair, the 13 pairs below lift -39 to exactly 0, the edge at which the
  // window still says that nothing was earned.
  f.open({{"current_screen", 4}, {"current_score", -39}, {"time_left", 50}});
  // Twelve pairs go, leaving the four words of categories 1 and 2 for the move that ends the game.
  for (int c = 3; c <= 14; ++c) f.pairCategory(c);
  f.engine.advance(450);
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));  // strands w1.2 and w2.2
  f.engine.advance(450);
  ASSERT_FALSE(f.screen().isPlaying());
  EXPECT_FALSE(f.screen().clockRunning());
  EXPECT_EQ(f.textOf("line-2"), "You did not earn any points.");

  f.tapObject("window-restart-button");
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "zen");
  // An empty object rather than the old record: reopening with it gives 30 seconds and no points,
  // so nothing of the lost game leaks into the new one.
  EXPECT_EQ(f.changes[0].params, json::object());
  f.open(f.changes[0].params);
  EXPECT_EQ(f.screen().timeLeft(), 30);
  EXPECT_EQ(f.textOf("score"), "0");
}

TEST(ZenGameOver, TheBarsRestartStartsAFreshGame) {
  ZenFixture f;
  f.open({{"current_screen", 4}, {"current_score", 9}, {"time_left", 50}});
  f.tapObject("restart-button");
  f.tapObject("yes-button");
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "zen");
  EXPECT_EQ(f.changes[0].params, json::object());
}

// Each scene name must build its own mode's rules.
TEST(ScoringScenes, RelaxAndZenAreRegisteredWithTheirRules) {
  // Supplies the context alone; the rules come from the registry's factories, not from the
  // fixture.
  ScreenFixture f;
  app::SceneRegistry registry;
  screens::registerScenes(registry);
  const struct {
    const char* scene;
    bool clock;  // only zen runs one
  } cases[] = {{"relax", false}, {"zen", true}};
  for (const auto& c : cases) {
    const auto* factory = registry.find(c.scene);
    ASSERT_NE(factory, nullptr) << c.scene;
    auto module = (*factory)(f.ctx);
    auto* board = dynamic_cast<screens::BoardSceneModule*>(module.get());
    ASSERT_NE(board, nullptr) << c.scene;
    board->newScene(nullptr);
    auto& rules = board->current()->rules();
    // ZenRules is also a RelaxRules, so this cast succeeds for both scenes; the next check tells
    // them apart.
    EXPECT_NE(dynamic_cast<screens::RelaxRules*>(&rules), nullptr) << c.scene;
    EXPECT_EQ(dynamic_cast<screens::ZenRules*>(&rules) != nullptr, c.clock) << c.scene;
    EXPECT_EQ(board->current()->clockRunning(), c.clock) << c.scene;
  }
}

}  // namespace
