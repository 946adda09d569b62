// SPDX-License-Identifier: GPL-3.0-or-later
// A board quit in the middle is kept and comes back exactly: the words in
// their places, the stones gone, the clock, the score, the lives and the
// level chain; it is kept at each move and at the quit, forgotten once it
// ends, and continuing it leaves the board history where it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/saved_game.h"
#include "boards/board_history.h"
#include "boards/level_config.h"
#include "screens/board_resume.h"
#include "screens/board_screen.h"
#include "screens/campaign_rules.h"
#include "screens/relax_rules.h"
#include "screens/support/screen_fixture.h"
#include "screens/versus_mistake.h"
#include "screens/versus_time.h"
#include "screens/zen_rules.h"

namespace {

using nlohmann::json;
using screens_test::levelWhere;
using screens_test::ScreenFixture;

// What a player sees of a board, tile by tile and in the bar.
struct Seen {
  std::vector<std::string> words, looks;
  std::vector<bool> active;
  std::vector<double> alpha;
  std::string clock, score, lives;
  int errors = 0;
  bool hint = false;
  int timeLeft = 0;
  int64_t seconds = 0;
};

void expectSame(const Seen& a, const Seen& b) {
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.looks, b.looks);
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.alpha, b.alpha);
  EXPECT_EQ(a.clock, b.clock);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.lives, b.lives);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.hint, b.hint);
  EXPECT_EQ(a.timeLeft, b.timeLeft);
  EXPECT_EQ(a.seconds, b.seconds);
}

Seen seen(const ScreenFixture& f) {
  Seen s;
  const auto& screen = f.screen();
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    // A stone paired away is out of sight; its look and colour are not seen.
    const bool shown = screen.tileAt(i).active;
    s.words.push_back(screen.tileAt(i).word_text->text() + "/" + (shown ? f.wordColour(i) : ""));
    s.looks.push_back(shown ? f.look(i) : "");
    s.active.push_back(screen.tileAt(i).active);
    s.alpha.push_back(screen.tileAt(i).word_text->alpha);
  }
  s.clock = f.textOf("clock");
  s.score = f.textOf("score");
  if (const auto* lives = f.find("lives")) s.lives = lives->fields.value("shows", "");
  s.errors = screen.errorCount();
  s.hint = screen.hintUsed();
  s.timeLeft = screen.timeLeft();
  s.seconds = screen.secondsOnBoard();
  return s;
}

std::optional<app::SavedGame> saved(const ScreenFixture& f) {
  return app::readSavedGame(f.ctx);
}

// A pair, a wrong pair (its reset run) and the hint, with seconds between.
void playSome(ScreenFixture& f) {
  f.wallClock += 2;
  f.engine.advance(2000);
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  f.engine.advance(600);
  f.pair(f.tileOf("w4.1"), f.tileOf("w5.1"));
  f.engine.advance(600);
  f.screen().show_hint();
  f.wallClock += 3;
  f.engine.advance(3000);
}

TEST(ContinuingABoard, EachModeComesBackAsItWasLeft) {
  const int timedWithLives =
      levelWhere([](const auto& l) { return l.time > 0 && l.lives >= 3 && l.screens >= 2; });
  const struct {
    const char* label;
    screens::RulesFactory rules;
    json params;
    const char* scene;
  } cases[] = {
      {"campaign, second board",
       screens::makeCampaignRules,
       {{"level", timedWithLives},
        {"current_screen", 2},
        {"time_left", 200},
        {"livescount", 3},
        {"elapsed_seconds", 40},
        {"level_errors", 1}},
       "game"},
      {"relax", screens::makeRelaxRules, {{"current_screen", 3}, {"current_score", 12}}, "relax"},
      {"zen", screens::makeZenRules, {{"current_screen", 2}, {"time_left", 50}}, "zen"},
      {"duel, player 2",
       screens::makeVersusMistakeRules,
       {{"status", 2}, {"player", 2}, {"player1_score", 7}},
       "versusmistake"},
      {"clock duel",
       screens::makeVersusTimeRules,
       {{"status", 2}, {"time_left", 99}},
       "versustime"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScreenFixture f;
    f.useRules(c.rules);
    f.open(c.params);
    if (std::string(c.scene) == "versusmistake") {
      f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));  // a wrong pair would end the turn
      f.screen().show_hint();
      f.wallClock += 4;
      f.engine.advance(4000);
    } else {
      playSome(f);
    }
    f.screen().keepForLater();  // as the quit does
    const Seen before = seen(f);
    const auto kept = saved(f);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene, c.scene);
    ASSERT_TRUE(kept->params.contains(screens::kResumeField));

    const auto history = boards::readBoardHistory(f.board.settings()).lastText;
    f.open(kept->params);
    EXPECT_TRUE(f.screen().wasContinued());
    expectSame(seen(f), before);
    EXPECT_EQ(boards::readBoardHistory(f.board.settings()).lastText, history)
        << "the same board, not a new one, for the history";
    EXPECT_TRUE(f.screen().isPlaying());
    EXPECT_TRUE(f.screen().hasProgress()) << "leaving it asks first";
  }
}

TEST(ContinuingABoard, TheContinuedBoardPlaysOnToItsEnd) {
  ScreenFixture f;
  f.useRules(screens::makeZenRules);
  f.open(json::object());
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  f.engine.advance(3000);
  const int left = f.screen().timeLeft();
  f.screen().keepForLater();
  f.open(saved(f)->params);
  f.engine.advance(1000);
  EXPECT_EQ(f.screen().timeLeft(), left - 1) << "the clock goes on from where it stood";
  f.clearBoard();
  ASSERT_EQ(f.changes.size(), 0u);
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "zen");
  EXPECT_EQ(f.changes[0].params["current_screen"], 2);
  EXPECT_EQ(f.changes[0].params["current_score"], 42) << "14 quick pairs";
}

TEST(ContinuingABoard, WhatTheKeptBoardWasAboutToLearnComesAtOnce) {
  const int lives2 = levelWhere([](const auto& l) { return l.lives == 2; });
  ScreenFixture f;
  f.open({{"level", lives2}});
  f.pair(f.tileOf("w4.1"), f.tileOf("w5.1"));
  f.engine.advance(600);
  f.pair(f.tileOf("w6.1"), f.tileOf("w7.1"));  // quit before its reset counts it
  const auto kept = saved(f);
  ASSERT_TRUE(kept);
  f.open(kept->params);
  ASSERT_NE(f.find("result-window"), nullptr) << "the second wrong pair used the allowance";
  EXPECT_EQ(f.find("result-window")->fields["reason"], 1);
  EXPECT_FALSE(saved(f)) << "a board that ended is no longer kept";
}

TEST(ContinuingABoard, ABoardIsKeptWhileInPlayAndForgottenOnceItEnds) {
  const struct {
    const char* label;
    std::function<void(ScreenFixture&)> then;
    bool kept;
  } cases[] = {
      {"a pair", [](ScreenFixture&) {}, true},
      {"the game quits", [](ScreenFixture& f) { f.engine.quit(0); }, true},
      {"left through the menu",
       [](ScreenFixture& f) {
         f.tapObject("menu-button");
         f.tapObject("yes-button");
       },
       false},
      {"started again",
       [](ScreenFixture& f) {
         f.tapObject("restart-button");
         f.tapObject("yes-button");
       },
       false},
      {"the question cancelled",
       [](ScreenFixture& f) {
         f.tapObject("menu-button");
         f.tapObject("no-button");
       },
       true},
      {"lost on time", [](ScreenFixture& f) { f.engine.advance(10000); }, false},
      {"the last board cleared", [](ScreenFixture& f) { f.clearBoard(); }, false},
  };
  const int oneBoard = levelWhere([](const auto& l) { return l.screens == 1 && l.time > 0; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScreenFixture f;
    f.open({{"level", oneBoard}, {"time_left", 5}});
    EXPECT_FALSE(saved(f)) << "a fresh board is not worth keeping";
    f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
    c.then(f);
    EXPECT_EQ(saved(f).has_value(), c.kept);
  }
}

TEST(ContinuingABoard, TheQuitKeepsTheClockAsItStands) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.time > 0; })}, {"time_left", 100}});
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  f.engine.advance(7000);
  f.engine.quit(0);
  const auto resume = screens::BoardResume::from(saved(f)->params);
  ASSERT_TRUE(resume);
  EXPECT_EQ(resume->timeLeft, 93);
}

TEST(ContinuingABoard, AClearedBoardKeepsTheChainUntilTheNextBoardIsUp) {
  const int chain = levelWhere([](const auto& l) { return l.screens >= 2; });
  ScreenFixture f;
  f.open({{"level", chain}});
  f.clearBoard();
  const auto kept = saved(f);
  ASSERT_TRUE(kept) << "a quit under the loading pop-up loses no board of the level";
  EXPECT_EQ(kept->params["current_screen"], 2);
  EXPECT_FALSE(kept->params.contains(screens::kResumeField)) << "the next board, not this one";
  f.open(kept->params);
  EXPECT_FALSE(f.screen().wasContinued());
  ASSERT_TRUE(saved(f));
  EXPECT_TRUE(saved(f)->params.contains(screens::kResumeField)) << "the new board keeps itself";
}

TEST(ContinuingABoard, AFreshBoardLeftAtOnceKeepsTheOlderGame) {
  ScreenFixture f;
  f.useRules(screens::makeRelaxRules);
  f.open(json::object());
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  const auto kept = saved(f);
  f.useRules(screens::makeZenRules);
  f.open(json::object());
  f.tapObject("menu-button");  // no progress: no question, straight out
  EXPECT_EQ(saved(f), kept);
}

TEST(ContinuingABoard, AKeptRowThatWasEditedOrBrokenIsNone) {
  ScreenFixture f;
  f.useRules(screens::makeRelaxRules);
  f.open(json::object());
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  const std::string row = *f.board.settings().getText(app::kSavedGameKey);
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"a better score",
       [&] {
         auto edited = json::parse(row);
         edited["params"]["resume"]["play"]["score"] = 9999;
         return edited.dump();
       }()},
      {"moved to another scene",
       [&] {
         auto edited = json::parse(row);
         edited["scene"] = "zen";
         return edited.dump();
       }()},
      {"not JSON", row.substr(0, row.size() / 2)},
      {"no check",
       [&] {
         auto edited = json::parse(row);
         edited.erase("check");
         return edited.dump();
       }()},
  };
  ASSERT_TRUE(saved(f));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    f.board.settings().setText(app::kSavedGameKey, c.text);
    EXPECT_FALSE(saved(f));
  }
}

TEST(BoardResumeBlock, ABlockThatCannotBeABoardInPlayGivesAFreshBoard) {
  ScreenFixture f;
  f.open({{"level", 7}});
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  const json good = f.screen().continuationRecord();
  ASSERT_TRUE(screens::BoardResume::from(good));
  auto with = [&](const std::function<void(json&)>& change) {
    json record = good;
    change(record[screens::kResumeField]);
    return record;
  };
  const struct {
    const char* label;
    json record;
  } cases[] = {
      {"27 words", with([](json& b) { b["words"].erase(b["words"].begin()); })},
      {"27 stones", with([](json& b) { b["active"].erase(b["active"].begin()); })},
      {"no stone left", with([](json& b) { b["active"] = std::vector<bool>(28, false); })},
      {"a stone that is no bool", with([](json& b) { b["active"][0] = 1; })},
      {"hint on tile 29", with([](json& b) { b["hinted"] = {29}; })},
      {"negative wrong pairs", with([](json& b) { b["errors"] = -1; })},
      {"negative seconds", with([](json& b) { b["seconds"] = -5; })},
      {"no time left", with([](json& b) { b["time_left"] = 0; })},
      {"not an object", with([](json& b) { b = "board"; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(screens::BoardResume::from(c.record));
    f.open(c.record);
    EXPECT_FALSE(f.screen().wasContinued());
    EXPECT_TRUE(f.screen().isPlaying());
    int active = 0;
    for (int i = 1; i <= 28; ++i) active += f.screen().tileAt(i).active ? 1 : 0;
    EXPECT_EQ(active, 28);
  }
}

}  // namespace
