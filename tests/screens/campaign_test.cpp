// The campaign: levels of several boards, the clock across them, the
// allowance of wrong pairs, the result windows and the stored progress.
#include "screens/campaign_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/integrity_hash.h"
#include "boards/level_config.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

// The first level of the table that fits; the tests name what they need, not a number.
int levelWhere(const std::function<bool(const boards::level_config::Level&)>& fits) {
  const auto& table = boards::level_config::init();
  for (int n = 1; n <= table.size(); ++n) {
    if (fits(table[n])) return n;
  }
  ADD_FAILURE() << "no level fits";
  return 1;
}

const json& changeTo(const ScreenFixture& f, const std::string& scene) {
  static const json none;
  for (const auto& change : f.changes) {
    if (change.scene == scene) return change.params;
  }
  return none;
}

std::string windowLine(const ScreenFixture& f, int line) {
  return f.textOf("line-" + std::to_string(line));
}

TEST(CampaignRecord, TheLevelRecordFillsWhatTheParametersLeaveOut) {
  const auto& table = boards::level_config::init();
  const int level = levelWhere([](const auto& l) { return l.screens > 1 && l.time > 0; });
  const struct {
    json params;
    int level, current_screen, time, lives;
  } cases[] = {
      {nullptr, 1, 1, table[1].time, table[1].lives},
      {{{"level", level}}, level, 1, table[level].time, table[level].lives},
      {{{"level", level}, {"current_screen", 2}, {"time_left", 42}, {"livescount", 3}},
       level,
       2,
       42,
       3},
      {{{"level", table.size() + 5}},
       table.size(),
       1,
       table[table.size()].time,
       table[table.size()].lives},
  };
  for (const auto& c : cases) {
    const auto board = screens::CampaignBoard::from(c.params);
    EXPECT_EQ(board.level, c.level) << c.params;
    EXPECT_EQ(board.current_screen, c.current_screen) << c.params;
    EXPECT_EQ(board.time, c.time) << c.params;
    EXPECT_EQ(board.livescount, c.lives) << c.params;
    EXPECT_EQ(board.screens, table[c.level].screens) << c.params;
  }
}

TEST(CampaignClock, NoTimeLimitReadsInfinityAndNeverEnds) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.time == 0 && l.lives == 0; })}});
  EXPECT_EQ(f.textOf("clock"), "∞");
  EXPECT_EQ(f.find("lives"), nullptr) << "no allowance, no lives icon";
  f.engine.advance(130000);
  EXPECT_EQ(f.textOf("clock"), "∞");
  EXPECT_TRUE(f.screen().isPlaying());
}

TEST(CampaignClock, CountsDownInMinutesAndPaddedSecondsAfterAnInfiniteFirstSecond) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.time > 0; })}, {"time_left", 66}});
  f.engine.advance(970);
  EXPECT_EQ(f.textOf("clock"), "∞");
  f.engine.advance(40);
  EXPECT_EQ(f.textOf("clock"), "1:05");
  EXPECT_EQ(f.screen().timeLeft(), 65);
}

TEST(CampaignClock, TimeUpEndsTheGameAndTheOverlayStopsEveryTap) {
  ScreenFixture f;
  const int level = levelWhere([](const auto& l) { return l.time > 0; });
  f.open({{"level", level}, {"time_left", 2}});
  f.engine.advance(2010);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_FALSE(f.screen().clockRunning());
  EXPECT_EQ(windowLine(f, 1), "Game over!");
  EXPECT_EQ(windowLine(f, 2), "Time is up!");
  EXPECT_EQ(f.playedGames(), 1);

  const int tile = f.tileOf("w1.1");
  f.tap(tile);
  EXPECT_EQ(f.screen().selectedTile(), 0);
  f.tapObject("menu-button");
  EXPECT_EQ(f.interstitials, 0) << "the bar is covered";

  f.tapObject("window-restart-button");
  f.engine.advance(1600);
  EXPECT_EQ(changeTo(f, "game"), json({{"level", level}}));
  EXPECT_EQ(f.interstitials, 1);
}

TEST(CampaignBoards, ClearingABoardCarriesTheTimeAndStartsTheNextAtIt) {
  ScreenFixture f;
  const int level = levelWhere([](const auto& l) { return l.screens >= 2 && l.time > 0; });
  f.open({{"level", level}, {"time_left", 45}});
  f.engine.advance(3010);
  f.wallClock += 3;
  f.clearBoard();
  EXPECT_EQ(f.playedGames(), 1);
  f.engine.advance(1600);
  const json next = changeTo(f, "game");
  EXPECT_EQ(next["level"], level);
  EXPECT_EQ(next["current_screen"], 2);
  EXPECT_EQ(next["time_left"], 42);
  EXPECT_EQ(next["livescount"], boards::level_config::init()[level].lives);
  EXPECT_EQ(next["elapsed_seconds"], 3);
  EXPECT_EQ(f.interstitials, 1);

  f.open(next);
  EXPECT_EQ(f.textOf("clock"), "∞");
  EXPECT_EQ(f.screen().timeLeft(), 42);
  f.engine.advance(1010);
  EXPECT_EQ(f.textOf("clock"), "0:41");
}

TEST(CampaignBoards, ThreeBoardsWithTwoWrongPairsEachClearTheLevel) {
  // Every board starts with the full allowance of three.
  ScreenFixture f;
  const int level = levelWhere([](const auto& l) { return l.screens == 3 && l.lives == 3; });
  json record = {{"level", level}};
  for (int board = 1; board <= 3; ++board) {
    f.changes.clear();
    f.open(record);
    EXPECT_EQ(f.find("board-icon")->fields["shows"], "screen-x3") << board;
    EXPECT_EQ(f.find("lives")->fields["shows"], "life-3") << board;
    f.tapObject("hint-button");  // every board has its own hint
    int hinted = 0;
    for (int i = 1; i <= 28; ++i) hinted += f.wordColour(i) == screens::hexOf(screens::kHintColour);
    EXPECT_EQ(hinted, 2) << board;
    for (int wrong = 0; wrong < 2; ++wrong) {
      f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
      f.engine.advance(520);
    }
    EXPECT_EQ(f.find("lives")->fields["shows"], "life-1") << board;
    EXPECT_TRUE(f.screen().isPlaying()) << board;
    f.clearBoard();
    f.engine.advance(1600);
    if (board < 3) {
      ASSERT_EQ(f.changes.size(), 1u) << board;
      record = f.changes[0].params;
      EXPECT_EQ(record["current_screen"], board + 1);
    }
  }
  EXPECT_TRUE(f.changes.empty()) << "the last board opens the level window instead";
  EXPECT_EQ(f.find("result-window")->fields["result"], "level-cleared");
  EXPECT_EQ(windowLine(f, 1), "Level " + std::to_string(level) + " cleared!");
  EXPECT_EQ(f.playedGames(), 3);
}

TEST(CampaignBoards, TheAllowanceEndsTheGameOnTheThirdWrongPairOfOneBoard) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.lives == 3; })}});
  for (int wrong = 1; wrong <= 3; ++wrong) {
    EXPECT_TRUE(f.screen().isPlaying()) << wrong;
    f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
    f.engine.advance(520);
  }
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(windowLine(f, 2), "Error limit exceeded!");
  EXPECT_EQ(f.playedGames(), 1);
}

TEST(CampaignBoards, StrandedWordsEndTheGameWithNoMorePairs) {
  ScreenFixture f(screens_test::exactBoardWords(true));
  f.open({{"level", 1}});
  for (int c = 3; c <= 14; ++c) {
    f.pair(f.tileOf("w" + std::to_string(c) + ".1"), f.tileOf("w" + std::to_string(c) + ".2"));
  }
  f.engine.advance(450);
  ASSERT_TRUE(f.screen().isPlaying());
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));  // they share the bridge category
  EXPECT_EQ(f.look(f.tileOf("w1.1")), "broken");
  f.engine.advance(450);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(f.find("result-window")->fields["reason"], 3);
  EXPECT_EQ(windowLine(f, 2), "No more pairs!");
}

TEST(CampaignResult, TheLevelWindowShowsTheWholeLevelsTime) {
  const int level = levelWhere([](const auto& l) { return l.screens == 2; });
  const std::string n = std::to_string(level);
  const struct {
    const char* lang;
    std::string cleared, time;
  } cases[] = {{"en", "Level " + n + " cleared!", "Time: 42 s"},
               {"ru", "Уровень " + n + " пройден!", "Время: 42 сек."}};
  for (const auto& c : cases) {
    ScreenFixture f(screens_test::exactBoardWords(), c.lang);
    f.open({{"level", level}, {"current_screen", 2}, {"elapsed_seconds", 30}});
    f.wallClock += 12;
    f.clearBoard();
    EXPECT_EQ(windowLine(f, 1), c.cleared);
    EXPECT_EQ(windowLine(f, 2), c.time) << "the earlier board's 30 s and this one's 12 s";
  }
}

TEST(CampaignResult, NextLeadsToTheFollowingLevelAndMenuToTheMenu) {
  const struct {
    const char* button;
    const char* scene;
    double delayMs;
  } cases[] = {{"next-button", "game", 1500}, {"window-menu-button", "menu", 500}};
  for (const auto& c : cases) {
    ScreenFixture f;
    f.open({{"level", 1}});
    f.clearBoard();
    f.tapObject(c.button);
    f.engine.advance(c.delayMs + 100);
    ASSERT_EQ(f.changes.size(), 1u) << c.button;
    EXPECT_EQ(f.changes[0].scene, c.scene);
    EXPECT_EQ(f.changes[0].params,
              c.scene == std::string("game") ? json({{"level", 2}}) : json::object());
    EXPECT_EQ(f.interstitials, 1);
  }
}

TEST(CampaignResult, TheLastLevelCongratulatesAndItsNextIsInert) {
  ScreenFixture f;
  const int last = boards::level_config::init().size();
  f.open({{"level", last}, {"current_screen", boards::level_config::init()[last].screens}});
  f.clearBoard();
  EXPECT_EQ(windowLine(f, 1), "Congratulations!");
  EXPECT_EQ(windowLine(f, 2), "Game over!");
  auto* next = f.find("next-button");
  ASSERT_NE(next, nullptr);
  EXPECT_DOUBLE_EQ(next->parent()->alpha, 0.3);
  f.tapObject("next-button");
  f.engine.advance(2000);
  EXPECT_TRUE(f.changes.empty());
  EXPECT_EQ(f.screen().phase(), screens::BoardScreen::Phase::Ended);
}

TEST(CampaignProgress, ClearingALevelRaisesTheStoredProgressButNeverLowersIt) {
  const struct {
    int64_t stored;
    bool validHash;
    int64_t after;  // clearing level 3
  } cases[] = {{5, true, 5}, {2, true, 3}, {9, false, 3}, {0, true, 3}};
  for (const auto& c : cases) {
    ScreenFixture f;
    auto& hashes = f.board.hashes();
    f.ctx.settings->setHashed("current_level", c.stored,
                              c.validHash ? hashes.levelHash(c.stored) : "not-a-hash");
    f.open({{"level", 3}, {"current_screen", boards::level_config::init()[3].screens}});
    f.clearBoard();
    EXPECT_EQ(app::readLevel(*f.ctx.settings, hashes), c.after) << c.stored;
  }
}

}  // namespace
