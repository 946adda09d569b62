// SPDX-License-Identifier: GPL-3.0-or-later
// The player's records as the board screens write them: at the moment the
// result window opens, only when beaten, and marked in that window with the
// records it beat ("New record: longest game!") without moving its other lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/player_records.h"
#include "boards/level_config.h"
#include "screens/relax_rules.h"
#include "screens/support/screen_fixture.h"
#include "screens/versus_mistake.h"
#include "screens/zen_rules.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

// What a record holds before the game: nothing, a value, or a value whose
// hash was made for another one.
struct Before {
  // A tampered value stands for a stored number edited from outside: the number is there, but its
  // hash does not fit it.
  enum Kind { None, Verified, Tampered } kind = None;
  int64_t value = 0;
};

// Adds the record store to the screen fixture: a test seeds records before it opens a screen and
// reads them back through the same settings and hashes the screen writes with.
struct RecordsFixture : ScreenFixture {
  explicit RecordsFixture(const boards_test::WordRows& rows = screens_test::exactBoardWords())
      : ScreenFixture(rows) {}
  app::PlayerRecords records() { return {board.settings(), board.hashes()}; }
  // None writes nothing, so the key stays absent rather than zero.
  void store(const std::string& key, Before before) {
    if (before.kind == Before::None) return;
    // The tampered hash is made for the value plus one: 1000 is stored with the hash of 1001, so
    // the check on reading fails.
    const int64_t hashed = before.kind == Before::Verified ? before.value : before.value + 1;
    board.settings().setHashed(key, before.value, board.hashes().recordHash(key, hashed));
  }
  // Empty when the key has no usable record, which is different from a stored 0.
  std::optional<int64_t> read(const std::string& key) { return records().read(key); }
  bool marked() const { return find("new-record") != nullptr; }
  double lineY(int line) const { return find("line-" + std::to_string(line))->y; }
  // Every pair but the bridged one, then the bridge: "No more pairs!".
  void strandBoard() {
    // Twelve pairs go, leaving the four words of categories 1 and 2.
    for (int c = 3; c <= 14; ++c) {
      pair(tileOf("w" + std::to_string(c) + ".1"), tileOf("w" + std::to_string(c) + ".2"));
    }
    // The last pair's follow-up has to run out before the bridge pair is tapped.
    engine.advance(450);
    // These two pair only on a board built with the bridge category, exactBoardWords(true). They
    // leave w1.2 and w2.2, which share nothing, so the board is dead.
    pair(tileOf("w1.1"), tileOf("w2.1"));
    engine.advance(450);
  }
};

TEST(RelaxRecords, TheGameOverWindowStoresTheBestScoreAndBoardsAndMarksANewOne) {
  const struct {
    const char* label;
    Before score;
    const char* mark;
    bool scoreStored;  // the game's score replaced what was there
  } cases[] = {
      {"first result", {}, "New records: best score, most boards!", true},
      {"beaten", {Before::Verified, 5}, "New records: best score, most boards!", true},
      {"not beaten, but the boards are",
       {Before::Verified, 1000},
       "New record: most boards!",
       false},
      {"tampered", {Before::Tampered, 1000}, "New records: best score, most boards!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RecordsFixture f(screens_test::exactBoardWords(true));
    f.useRules(screens::makeRelaxRules);
    f.store(app::records::kRelaxScore.key, c.score);
    f.open({{"current_screen", 4}, {"current_score", 0}});
    f.strandBoard();
    ASSERT_NE(f.find("result-window"), nullptr);
    const int64_t score = f.find("result-window")->fields["score"];
    ASSERT_GT(score, 0);
    EXPECT_EQ(f.textOf("new-record"), c.mark);
    EXPECT_EQ(f.read(app::records::kRelaxScore.key), c.scoreStored ? score : c.score.value);
    EXPECT_EQ(f.read(app::records::kRelaxBoards.key), 3) << "three boards cleared before this one";
  }
}

TEST(RelaxRecords, NoRecordBeatenLeavesTheWindowUnmarkedAndTheMarkMovesNoLine) {
  RecordsFixture marked(screens_test::exactBoardWords(true));
  marked.useRules(screens::makeRelaxRules);
  marked.open(nullptr);
  marked.strandBoard();
  ASSERT_TRUE(marked.marked());
  EXPECT_EQ(marked.textOf("new-record"), "New record: best score!") << "no board cleared yet";

  RecordsFixture plain(screens_test::exactBoardWords(true));
  plain.useRules(screens::makeRelaxRules);
  plain.store(app::records::kRelaxScore.key, {Before::Verified, 1000});
  plain.store(app::records::kRelaxBoards.key, {Before::Verified, 1000});
  plain.open(nullptr);
  plain.strandBoard();
  EXPECT_FALSE(plain.marked());
  EXPECT_EQ(plain.read(app::records::kRelaxScore.key), 1000);
  EXPECT_DOUBLE_EQ(marked.lineY(1), plain.lineY(1));
  EXPECT_DOUBLE_EQ(marked.lineY(2), plain.lineY(2));
  // Between the points line and the buttons, clear of both.
  const auto mark = marked.find("new-record")->contentBounds();
  EXPECT_GT(mark.yMin, marked.find("line-2")->contentBounds().yMax);
  EXPECT_LT(mark.yMax, marked.find("window-menu-button")->contentBounds().yMin);
}

TEST(ZenRecords, TheLongestGameCountsEveryBoardsSeconds) {
  RecordsFixture f;
  f.useRules(screens::makeZenRules);
  f.open({{"current_screen", 2}, {"time_left", 2}, {"elapsed_seconds", 40}});
  f.wallClock += 2;
  f.engine.advance(2010);
  ASSERT_NE(f.find("result-window"), nullptr);
  EXPECT_EQ(f.read(app::records::kZenSeconds.key), 42);
  EXPECT_EQ(f.read(app::records::kZenScore.key), std::nullopt) << "no points, no best score";
  EXPECT_EQ(f.textOf("new-record"), "New record: longest game!")
      << "beside \"You did not earn any points.\", the mark says which record";
}

// The wall clock moves before the board is cleared, so 40 + 7 = 47 is passed on. The engine time
// spent afterwards on the way to the next board adds nothing.
TEST(ZenRecords, TheNextBoardCarriesTheGamesSeconds) {
  RecordsFixture f;
  f.useRules(screens::makeZenRules);
  f.open({{"elapsed_seconds", 40}});
  f.wallClock += 7;
  f.clearBoard();
  f.engine.advance(2000);
  ASSERT_FALSE(f.changes.empty());
  EXPECT_EQ(f.changes.back().params["elapsed_seconds"], 47);
}

// Levels are numbered from 1. The last level is left out even when it fits. When none fits, the
// failure is recorded without stopping the test, and level 1 is returned so that the caller still
// has a valid number.
int singleBoardLevelWithoutLimits() {
  const auto& table = boards::level_config::init();
  for (int n = 1; n <= table.size(); ++n) {
    if (table[n].screens == 1 && table[n].lives == 0 && n < table.size()) return n;
  }
  ADD_FAILURE() << "no such level";
  return 1;
}

TEST(CampaignRecords, AClearedLevelKeepsItsBestTimeAndFewestWrongPairs) {
  const int level = singleBoardLevelWithoutLimits();
  const std::string seconds = app::records::levelSeconds(level).key;
  const std::string errors = app::records::levelErrors(level).key;
  const struct {
    const char* label;
    Before time, mistakes;
    const char* mark;  // empty: none
    int64_t timeAfter, errorsAfter;
  } cases[] = {
      // This game: 20 s on earlier boards + 10 s here, 1 + 1 wrong pairs.
      {"first clear", {}, {}, "New records: best time, fewest wrong pairs!", 30, 2},
      {"slower and sloppier", {Before::Verified, 25}, {Before::Verified, 0}, "", 25, 0},
      {"equal", {Before::Verified, 30}, {Before::Verified, 2}, "", 30, 2},
      {"faster only",
       {Before::Verified, 31},
       {Before::Verified, 0},
       "New record: best time!",
       30,
       0},
      {"fewer wrong pairs only",
       {Before::Verified, 10},
       {Before::Verified, 3},
       "New record: fewest wrong pairs!",
       10,
       2},
      {"tampered time",
       {Before::Tampered, 5},
       {Before::Verified, 0},
       "New record: best time!",
       30,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RecordsFixture f;
    f.store(seconds, c.time);
    f.store(errors, c.mistakes);
    f.open({{"level", level}, {"elapsed_seconds", 20}, {"level_errors", 1}});
    f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
    f.engine.advance(520);
    f.wallClock += 10;
    f.clearBoard();
    ASSERT_EQ(f.find("result-window")->fields["result"], "level-cleared");
    EXPECT_EQ(f.textOf("new-record"), c.mark);
    EXPECT_EQ(f.read(seconds), c.timeAfter);
    EXPECT_EQ(f.read(errors), c.errorsAfter);
  }
}

TEST(CampaignRecords, TheNextBoardCarriesTheLevelsWrongPairs) {
  const auto& table = boards::level_config::init();
  int level = 1;
  // A chain of boards whose allowance survives one wrong pair.
  while (level < table.size() && !(table[level].screens > 1 && table[level].lives != 1)) ++level;
  // The search also stops at the last level when nothing matched, so both conditions are checked
  // again before the level is used.
  ASSERT_GT(table[level].screens, 1);
  ASSERT_NE(table[level].lives, 1);
  RecordsFixture f;
  f.open({{"level", level}, {"level_errors", 2}});
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
  f.engine.advance(520);
  f.clearBoard();
  // The change to the next board comes later than the clearing, so the engine has to run before
  // its record can be read.
  f.engine.advance(2000);
  ASSERT_FALSE(f.changes.empty());
  EXPECT_EQ(f.changes.back().params["level_errors"], 3);
}

// Each opened result counts one duel: 7:7 and 0:0 are draws and 3:9 is not, which gives three
// games and two draws.
TEST(DuelRecords, EveryResultScreenCountsADuelAndADrawWhenItWasOne) {
  RecordsFixture f(boards_test::WordRows::numbered(56, 2));
  f.useRules(screens::makeVersusMistakeRules);
  // A record with status 3 opens straight on the result, so no board has to be played.
  const auto result = [&](int p1, int p2) {
    f.open({{"status", 3}, {"player", 2}, {"player1_score", p1}, {"player2_score", p2}});
  };
  result(7, 7);
  result(3, 9);
  result(0, 0);
  EXPECT_EQ(f.read(app::records::duelGamesKey("versusmistake")), 3);
  EXPECT_EQ(f.read(app::records::duelDrawsKey("versusmistake")), 2);
  // The counts are kept by game mode; duels of one mode leave the other's key absent.
  EXPECT_EQ(f.read(app::records::duelGamesKey("versustime")), std::nullopt);
  EXPECT_FALSE(f.marked()) << "a count is no record to beat";
}

}  // namespace
