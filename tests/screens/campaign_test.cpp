// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign: levels of several boards, the clock across them, the
// allowance of wrong pairs, the result windows and the stored progress.
#include "screens/campaign_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>

#include "app/integrity_hash.h"
#include "app/player_records.h"
#include "boards/backgrounds.h"
#include "boards/level_config.h"
#include "boards/support/failing_disk.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens_test::levelWhere;
using screens_test::ScreenFixture;

// Gives the parameters of the first recorded change to that scene, or a null json when there was
// none, so a comparison with expected parameters then fails instead of crashing. The reference
// points into f.changes; copy it before anything alters that list.
const json& changeTo(const ScreenFixture& f, const std::string& scene) {
  static const json none;
  for (const auto& change : f.changes) {
    if (change.scene == scene) return change.params;
  }
  return none;
}

// The result window names its text objects line-1 and line-2, counted from the top.
std::string windowLine(const ScreenFixture& f, int line) {
  return f.textOf("line-" + std::to_string(line));
}

// Each case pairs a parameter record with the board it must become. A null record gives level 1,
// board 1, with time and lives from that level's row of the table; a level past the table's end
// becomes the last level.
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
      // Numbers past what the board holds stop at its ends.
      {{{"level", 1e300},
        {"current_screen", INT64_MAX},
        {"time_left", -1e300},
        {"livescount", UINT64_MAX}},
       table.size(),
       INT_MAX,
       INT_MIN,
       INT_MAX},
  };
  for (const auto& c : cases) {
    const auto board = screens::CampaignBoard::from(c.params);
    EXPECT_EQ(board.level, c.level) << c.params;
    EXPECT_EQ(board.current_screen, c.current_screen) << c.params;
    EXPECT_EQ(board.time, c.time) << c.params;
    EXPECT_EQ(board.livescount, c.lives) << c.params;
    // No case passes a number of screens, so it has to come from the row of the level left after
    // clamping.
    EXPECT_EQ(board.screens, table[c.level].screens) << c.params;
  }
}

TEST(CampaignRecord, NumbersBeyondTheirRangeAreHeldAtItsEnds) {
  // A record from --params or the driver can hold any number; converting one
  // out of range has no defined result.
  const auto& table = boards::level_config::init();
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  // The numbers are chosen so that plain narrowing would show. 4294967297 is 2^32 + 1 and would
  // wrap to level 1, yet the last level is expected; -4294967296 would wrap to 0, yet the least
  // int is expected. 9300000000000000000 is above the int64 maximum and fits only an unsigned
  // 64-bit number. Levels stop at 1 and the table's size, not at the ends of int.
  const struct {
    json params;
    int level, current_screen, time, lives;
    // Elapsed seconds are 64 bits wide, so they are held at the int64 ends where the other fields
    // stop at those of int.
    int64_t elapsed;
  } cases[] = {
      {json::parse(R"({"level":1e300,"time_left":4.5e48,"livescount":-1e300})"), table.size(), 1,
       kMost, kLeast, 0},
      {json::parse(R"({"level":-1e300,"current_screen":9300000000000000000})"), 1, kMost,
       table[1].time, table[1].lives, 0},
      {json::parse(R"({"level":4294967297,"time_left":-4294967296})"), table.size(), 1, kLeast,
       table[table.size()].lives, 0},
      {json::parse(R"({"elapsed_seconds":1e300})"), 1, 1, table[1].time, table[1].lives,
       std::numeric_limits<int64_t>::max()},
      {json::parse(R"({"elapsed_seconds":-1e300})"), 1, 1, table[1].time, table[1].lives,
       std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    const auto board = screens::CampaignBoard::from(c.params);
    EXPECT_EQ(board.level, c.level) << c.params;
    EXPECT_EQ(board.current_screen, c.current_screen) << c.params;
    EXPECT_EQ(board.time, c.time) << c.params;
    EXPECT_EQ(board.livescount, c.lives) << c.params;
    EXPECT_EQ(board.elapsed_seconds, c.elapsed) << c.params;
  }
}

// A zero in the level's row means no limit, for time and for lives alike. Advancing 130 seconds
// would show any countdown that had been started by mistake.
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
  // 970 ms is just short of the first tick and the next 40 ms cross it, at 1010 ms in all. That
  // tick takes 66 to 65, which is the first number shown.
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
  // Two ticks use up the two seconds; the extra 10 ms put the test safely past the second one.
  f.engine.advance(2010);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_FALSE(f.screen().clockRunning());
  EXPECT_EQ(windowLine(f, 1), "Game over!");
  EXPECT_EQ(windowLine(f, 2), "Time is up!");
  EXPECT_EQ(f.playedGames(), 1);

  // A selected tile of 0 means none, so this tap and the one on the menu button must both have
  // been swallowed by the overlay. The window's own restart button lies above it and still
  // answers.
  const int tile = f.tileOf("w1.1");
  f.tap(tile);
  EXPECT_EQ(f.screen().selectedTile(), 0);
  f.tapObject("menu-button");
  EXPECT_EQ(f.interstitials, 0) << "the bar is covered";

  f.tapObject("window-restart-button");
  f.engine.advance(1600);
  // Restart passes on the level alone. The time_left of 2 is dropped, so the new game starts at
  // the first board with the time from the table.
  EXPECT_EQ(changeTo(f, "game"), json({{"level", level}}));
  EXPECT_EQ(f.interstitials, 1);
}

TEST(CampaignBoards, ClearingABoardCarriesTheTimeAndStartsTheNextAtIt) {
  ScreenFixture f;
  const int level = levelWhere([](const auto& l) { return l.screens >= 2 && l.time > 0; });
  f.open({{"level", level}, {"time_left", 45}});
  f.engine.advance(3010);
  // Two clocks are at work: the engine's ticks lower the time left, from 45 to 42, while
  // elapsed_seconds is taken from the wall clock. Each has to be moved by hand.
  f.wallClock += 3;
  f.clearBoard();
  EXPECT_EQ(f.playedGames(), 1);
  f.engine.advance(1600);
  // Taken as a copy, because changeTo returns a reference into f.changes and these parameters are
  // used again to open the next board.
  const json next = changeTo(f, "game");
  EXPECT_EQ(next["level"], level);
  EXPECT_EQ(next["current_screen"], 2);
  EXPECT_EQ(next["time_left"], 42);
  EXPECT_EQ(next["livescount"], boards::level_config::init()[level].lives);
  EXPECT_EQ(next["elapsed_seconds"], 3);
  EXPECT_EQ(f.interstitials, 1);

  // Feeding the parameters back in proves the round trip: the second board holds 42 seconds, hides
  // them behind the infinity sign until its first tick, then reads 41.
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
  // Only the first board is opened from the level alone; the later ones use the parameters that
  // the board before them handed over.
  json record = {{"level", level}};
  for (int board = 1; board <= 3; ++board) {
    // Emptied for each board, so that changes[0] below is the change made by this board and not by
    // an earlier one.
    f.changes.clear();
    f.open(record);
    EXPECT_EQ(f.find("board-icon")->fields["shows"], "screen-x3") << board;
    EXPECT_EQ(f.find("lives")->fields["shows"], "life-3") << board;
    f.tapObject("hint-button");  // every board has its own hint
    int hinted = 0;
    // The hint shows itself only by colour, so the words of all 28 tiles are looked at; exactly
    // one pair may carry it.
    for (int i = 1; i <= 28; ++i) hinted += f.wordColour(i) == screens::hexOf(screens::kHintColour);
    EXPECT_EQ(hinted, 2) << board;
    // Two wrong pairs take the allowance from 3 to 1. If it were shared across the level, the
    // second board would already run out, since that makes four wrong pairs.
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
  // The count of played games goes up once for each board, not once for each level.
  EXPECT_EQ(f.playedGames(), 3);
}

TEST(CampaignBoards, TheAllowanceEndsTheGameOnTheThirdWrongPairOfOneBoard) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.lives == 3; })}});
  for (int wrong = 1; wrong <= 3; ++wrong) {
    // Checked before each wrong pair, so the game must still run after none, one and two of them;
    // only the third ends it.
    EXPECT_TRUE(f.screen().isPlaying()) << wrong;
    f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
    f.engine.advance(520);
  }
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(windowLine(f, 2), "Error limit exceeded!");
  EXPECT_EQ(f.playedGames(), 1);
}

// Beside the bar: the level's number on the left, on the right the wrong
// pairs left in words (counting down with the hearts) or that there is no limit.
TEST(CampaignBoards, TheBarTellsTheLevelAndTheWrongPairsLeft) {
  const int limited = levelWhere([](const auto& l) { return l.lives == 3; });
  const int free = levelWhere([](const auto& l) { return l.lives == 0; });
  const struct {
    const char* lang;
    int level;
    std::string number, before, afterOneWrongPair;
  } cases[] = {
      {"en", limited, "Level " + std::to_string(limited), "Wrong pairs left: 3",
       "Wrong pairs left: 2"},
      {"ru", limited, "Уровень " + std::to_string(limited), "Осталось ошибок: 3",
       "Осталось ошибок: 2"},
      {"en", free, "Level " + std::to_string(free), "Wrong pairs: no limit",
       "Wrong pairs: no limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ScreenFixture f(screens_test::exactBoardWords(), c.lang);
    f.open({{"level", c.level}});
    EXPECT_EQ(f.textOf("level-number"), c.number);
    EXPECT_EQ(f.textOf("wrong-pairs-left"), c.before);
    const int first = f.drawnPairs().front().first;
    f.pair(first, f.strangerOf(first));
    f.engine.advance(screens::kWrongResetMs + 20);
    EXPECT_EQ(f.textOf("wrong-pairs-left"), c.afterOneWrongPair);
    // Both on the bar's line, clear of the bar, inside the screen.
    const auto bar = f.find("menu-button")->contentBounds();
    const auto left = f.find("level-number")->contentBounds();
    const auto right = f.find("wrong-pairs-left")->contentBounds();
    EXPECT_GE(left.xMin, 0);
    EXPECT_LT(left.xMax, bar.xMin);
    EXPECT_GT(right.xMin, f.find("restart-button")->contentBounds().xMax);
    EXPECT_LE(right.xMax, f.ctx.layout.width);
  }
}

TEST(CampaignBoards, StrandedWordsEndTheGameWithNoMorePairs) {
  ScreenFixture f(screens_test::exactBoardWords(true));
  f.open({{"level", 1}});
  // Clears words 3 to 14, which is 12 pairs or 24 of the 28 tiles, and leaves both tiles of words
  // 1 and 2.
  for (int c = 3; c <= 14; ++c) {
    f.pair(f.tileOf("w" + std::to_string(c) + ".1"), f.tileOf("w" + std::to_string(c) + ".2"));
  }
  f.engine.advance(450);
  ASSERT_TRUE(f.screen().isPlaying());
  // The pair is accepted, but it leaves w1.2 and w2.2, which do not match each other, so the board
  // can no longer be cleared.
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
  } cases[] = {{"en", "Level " + n + " cleared!", "Time: 0:42"},
               {"ru", "Уровень " + n + " пройден!", "Время: 0:42"}};
  for (const auto& c : cases) {
    ScreenFixture f(screens_test::exactBoardWords(), c.lang);
    f.open({{"level", level}, {"current_screen", 2}, {"elapsed_seconds", 30}});
    f.wallClock += 12;
    f.clearBoard();
    EXPECT_EQ(windowLine(f, 1), c.cleared);
    EXPECT_EQ(windowLine(f, 2), c.time) << "the earlier board's 30 s and this one's 12 s";
  }
}

// The level window at the field centre fading in, the game-over window at the
// screen centre at once; both above an overlay, with the sheet's button face.
TEST(CampaignResult, TheTwoWindowsSitWhereTheyBelongWithTheirSizes) {
  const struct {
    const char* result;
    bool levelCleared;
    double centreRaise;  // above the screen centre
    bool fades;
    double lineSizes[2];
    const char* buttons[2];
  } cases[] = {
      {"level-cleared", true, 40, true, {42, 42}, {"next-button", "window-menu-button"}},
      {"game-over", false, 0, false, {46, 42}, {"window-restart-button", "window-menu-button"}},
  };
  for (const auto& c : cases) {
    ScreenFixture f;
    if (c.levelCleared) {
      f.open({{"level", 1}});
      for (const auto& [a, b] : f.drawnPairs()) f.pair(a, b);
      // Caught in the frame it opens, to see it fade in.
      for (int frame = 0; frame < 30 && !f.find("result-window"); ++frame) f.engine.runFrame();
    } else {
      f.open({{"level", 6}, {"time_left", 1}});
      f.engine.advance(1010);
    }
    auto* window = f.find("result-window");
    ASSERT_NE(window, nullptr) << c.result;
    EXPECT_EQ(window->fields["result"], c.result);
    EXPECT_EQ(window->parent(), c.levelCleared ? &f.screen().guiLayer() : &f.screen().topLayer());
    const auto& layer = *window->parent();
    ASSERT_GE(layer.numChildren(), 2u);
    EXPECT_EQ(layer.children()[layer.numChildren() - 2]->name, "overlay") << c.result;

    auto* panel = dynamic_cast<engine::Image*>(f.find("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file(), f.ctx.layout.image("small-window"));
    EXPECT_DOUBLE_EQ(panel->width(), 506);
    EXPECT_DOUBLE_EQ(panel->height(), 327);
    EXPECT_DOUBLE_EQ(panel->x, f.ctx.layout.center_x);
    EXPECT_DOUBLE_EQ(panel->y, f.ctx.layout.center_y - c.centreRaise) << c.result;
    for (int line = 1; line <= 2; ++line) {
      auto* text = dynamic_cast<engine::Text*>(f.find("line-" + std::to_string(line)));
      ASSERT_NE(text, nullptr);
      EXPECT_DOUBLE_EQ(text->fontSize(), c.lineSizes[line - 1]) << c.result << line;
      EXPECT_EQ(text->fill, (engine::Color{0, 0, 0, 1})) << c.result << line;
    }
    EXPECT_LT(f.find(c.buttons[0])->x, f.find(c.buttons[1])->x) << c.result;
    for (const char* name : c.buttons) {
      EXPECT_DOUBLE_EQ(f.find(name)->xScale, 0.9) << name;
      const auto& button = *f.find(name)->parent();
      auto* label = dynamic_cast<engine::Text*>(button.children().back().get());
      ASSERT_NE(label, nullptr) << name;
      EXPECT_DOUBLE_EQ(label->fontSize(), 26) << name;
    }

    if (c.fades) {
      EXPECT_LT(window->alpha, 1) << "fading in";
      f.engine.advance(250);
    }
    EXPECT_DOUBLE_EQ(window->alpha, 1) << c.result;
  }
}

TEST(CampaignResult, TheWindowButtonsStayInsideThePanelsDashedFrame) {
  const struct {
    const char* result;
    json params;
    double waitMs;
    const char* buttons[2];
  } cases[] = {
      {"level-cleared", {{"level", 1}}, 600, {"next-button", "window-menu-button"}},
      {"game-over",
       {{"level", 6}, {"time_left", 1}},
       1010,
       {"window-restart-button", "window-menu-button"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    ScreenFixture f;
    f.open(c.params);
    // The level tells the two ways of ending apart: level 1 is won by matching each drawn pair,
    // level 6 is lost by letting its one second pass.
    if (c.params["level"] == 1) {
      for (const auto& [a, b] : f.drawnPairs()) f.pair(a, b);
    }
    f.engine.advance(c.waitMs);
    auto* panel = f.find("panel");
    ASSERT_NE(panel, nullptr);
    // The frame's edges are kept as offsets from the panel's centre, so they are moved to the
    // panel's position to be comparable with the buttons' bounds.
    const engine::Bounds frame{
        panel->x - screens::kInnerFrameHalfWidth, panel->y + screens::kInnerFrameTop,
        panel->x + screens::kInnerFrameHalfWidth, panel->y + screens::kInnerFrameBottom};
    std::vector<engine::Bounds> boxes;
    for (const char* name : c.buttons) {
      ASSERT_NE(f.find(name), nullptr) << name;
      const engine::Bounds box = f.find(name)->contentBounds();
      EXPECT_GE(box.xMin, frame.xMin) << name;
      EXPECT_LE(box.xMax, frame.xMax) << name;
      EXPECT_GE(box.yMin, frame.yMin) << name;
      EXPECT_LE(box.yMax, frame.yMax) << name;
      boxes.push_back(box);
    }
    EXPECT_LT(boxes[0].xMax, boxes[1].xMin) << "the buttons do not overlap";
  }
}

TEST(CampaignResult, MusicAndDecorationsGoOnUnderEitherWindow) {
  int64_t style = 0;
  for (int64_t s = 1; s <= app::kStyleCount && style == 0; ++s) {
    ScreenFixture probe;
    if (!boards::decorationImage(probe.ctx, s).empty()) style = s;
  }
  ASSERT_NE(style, 0) << "some style has decorations";
  for (const bool levelCleared : {true, false}) {
    ScreenFixture f;
    app::writeStyle(*f.ctx.services.settings, f.board.hashes(), style);
    f.open({{"level", levelCleared ? 1 : 6}, {"time_left", levelCleared ? 0 : 2}});
    f.engine.advance(150);  // the first track has started
    if (levelCleared) {
      f.clearBoard();
    } else {
      f.engine.advance(2000);
    }
    ASSERT_NE(f.find("result-window"), nullptr) << levelCleared;
    EXPECT_TRUE(f.screen().decorationsRunning()) << levelCleared;
    EXPECT_NE(f.screen().music()->currentTrack(), 0) << levelCleared;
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
    // Waits 100 ms beyond the button's own delay, 1500 ms for the next level and 500 ms for the
    // menu.
    f.engine.advance(c.delayMs + 100);
    ASSERT_EQ(f.changes.size(), 1u) << c.button;
    EXPECT_EQ(f.changes[0].scene, c.scene);
    // The next level gets its number only, so it starts afresh, and the menu gets an empty object.
    // The std::string makes this compare text; two char pointers would compare addresses.
    EXPECT_EQ(f.changes[0].params,
              c.scene == std::string("game") ? json({{"level", 2}}) : json::object());
    EXPECT_EQ(f.interstitials, 1);
  }
}

TEST(CampaignResult, TheLastLevelCongratulatesAndItsNextIsInert) {
  ScreenFixture f;
  // Levels are numbered from 1, so the table's size is also the last level's number.
  const int last = boards::level_config::init().size();
  f.open({{"level", last}, {"current_screen", boards::level_config::init()[last].screens}});
  f.clearBoard();
  EXPECT_EQ(windowLine(f, 1), "Congratulations!");
  EXPECT_EQ(windowLine(f, 2), "Game over!");
  auto* next = f.find("next-button");
  ASSERT_NE(next, nullptr);
  EXPECT_DOUBLE_EQ(next->parent()->alpha, 0.3);
  f.tapObject("next-button");
  // Longer than the 1500 ms that a working next button takes, so an empty list of changes shows
  // that the tap did nothing.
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
    f.ctx.services.settings->setHashed("current_level", c.stored,
                                       c.validHash ? hashes.levelHash(c.stored) : "not-a-hash");
    f.open({{"level", 3}, {"current_screen", boards::level_config::init()[3].screens}});
    f.clearBoard();
    EXPECT_EQ(app::readLevel(*f.ctx.services.settings, hashes), c.after) << c.stored;
  }
}

// A second copy of the game on the same data folder clears levels while this
// board is open: winning the board stores the larger progress, and both the
// time and the wrong-pair records keep the other copy's better ones.
TEST(CampaignProgress, ALevelWonAfterAnotherCopyWentFurtherLowersNothing) {
  ScreenFixture f;
  const auto& hashes = f.board.hashes();
  const int level = levelWhere([](const auto& l) { return l.screens == 1; });
  f.open({{"level", level}});
  const std::filesystem::path file =
      sqlite3_db_filename(f.ctx.services.settings->db_storage(), "main");
  {
    auto otherCopy = app::SettingsStore::open(file.parent_path(), 1700000000);
    app::writeLevel(otherCopy, hashes, level + 4);
    app::PlayerRecords records(otherCopy, hashes);
    records.recordIfBeaten(app::records::levelSeconds(level), 1);
  }
  f.wallClock += 9;
  f.clearBoard();
  EXPECT_EQ(f.find("result-window")->fields["result"], "level-cleared");
  auto fromFile = app::SettingsStore::open(file.parent_path(), 1700000000);
  EXPECT_EQ(app::readLevel(fromFile, hashes), level + 4);
  EXPECT_EQ(app::PlayerRecords(fromFile, hashes).read(app::records::levelSeconds(level).key), 1);
  EXPECT_EQ(app::readLevel(*f.ctx.services.settings, hashes), level + 4)
      << "and this copy reads it";
}

// The disk fills up (or fails) as the level is won: the level window shows,
// the game counts the level as won, and the next write stores it.
TEST(CampaignProgress, ALevelWonWhenTheDiskRefusesWritesIsStoredOnceThereIsRoom) {
  for (const int failure : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    SCOPED_TRACE(failure);
    boards_test::FailingDisk disk;
    ScreenFixture f;
    const auto& hashes = f.board.hashes();
    disk.failWrites(failure);
    f.open({{"level", 3}, {"current_screen", boards::level_config::init()[3].screens}});
    f.clearBoard();
    EXPECT_EQ(f.find("result-window")->fields["result"], "level-cleared");
    EXPECT_EQ(app::readLevel(*f.ctx.services.settings, hashes), 3);
    EXPECT_EQ(f.playedGames(), 1);

    disk.heal();
    f.tapObject("next-button");
    f.engine.advance(1600);
    f.open(changeTo(f, "game"));  // the next level's first board is drawn and stored
    const std::filesystem::path file =
        sqlite3_db_filename(f.ctx.services.settings->db_storage(), "main");
    const auto fromFile = app::SettingsStore::open(file.parent_path(), 1700000000);
    EXPECT_EQ(app::readLevel(fromFile, hashes), 3);
    EXPECT_EQ(fromFile.getSetting("played_games"), 1);
  }
}

}  // namespace
