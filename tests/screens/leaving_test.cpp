// SPDX-License-Identifier: GPL-3.0-or-later
// A game in play is never left by accident: Menu and Restart ask first on a
// board with progress (Enter says yes, Escape no, the board held meanwhile),
// and a relax or zen game left half-way still counts for the records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/player_records.h"
#include "screens/board_screen.h"
#include "screens/campaign_rules.h"
#include "screens/relax_rules.h"
#include "screens/support/screen_fixture.h"
#include "screens/versus_mistake.h"
#include "screens/zen_rules.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

void press(ScreenFixture& f, const std::string& key) {
  engine::KeyEvent event;
  event.name = key;
  f.engine.injectKey(event);
  event.down = false;
  f.engine.injectKey(event);
  f.engine.runFrame();
}

void makePair(ScreenFixture& f) {
  f.pair(f.tileOf("w3.1"), f.tileOf("w3.2"));
  f.engine.advance(screens::kPairFollowUpMs + 50);
}

void makeWrongPair(ScreenFixture& f) {
  f.pair(f.tileOf("w4.1"), f.tileOf("w5.1"));
  f.engine.advance(screens::kWrongResetMs + 50);
}

bool asking(const ScreenFixture& f) {
  return f.find("question-window") != nullptr;
}

TEST(LeavingAGame, OnlyABoardWithProgressAsksFirst) {
  const struct {
    const char* label;
    screens::RulesFactory rules;
    json params;
    std::function<void(ScreenFixture&)> played;
    bool asks;
  } cases[] = {
      {"fresh campaign board", screens::makeCampaignRules, {{"level", 7}}, {}, false},
      {"a pair made", screens::makeCampaignRules, {{"level", 7}}, makePair, true},
      {"a wrong pair made", screens::makeCampaignRules, {{"level", 7}}, makeWrongPair, true},
      {"the hint used",
       screens::makeCampaignRules,
       {{"level", 7}},
       [](ScreenFixture& f) { f.screen().show_hint(); },
       true},
      {"a tile only selected",
       screens::makeCampaignRules,
       {{"level", 7}},
       [](ScreenFixture& f) { f.tap(f.tileOf("w3.1")); },
       false},
      {"the level's second board",
       screens::makeCampaignRules,
       {{"level", 7}, {"current_screen", 2}},
       {},
       true},
      {"fresh relax game", screens::makeRelaxRules, json::object(), {}, false},
      {"relax score carried",
       screens::makeRelaxRules,
       {{"current_screen", 2}, {"current_score", 9}},
       {},
       true},
      {"duel, player 2's turn",
       screens::makeVersusMistakeRules,
       {{"status", 2}, {"player", 2}, {"player1_score", 4}},
       {},
       true},
  };
  for (const auto& c : cases) {
    for (const char* button : {"menu-button", "restart-button"}) {
      SCOPED_TRACE(std::string(c.label) + ", " + button);
      ScreenFixture f;
      f.useRules(c.rules);
      f.open(c.params);
      if (c.played) c.played(f);
      EXPECT_EQ(f.screen().hasProgress(), c.asks);
      f.tapObject(button);
      EXPECT_EQ(asking(f), c.asks);
      EXPECT_EQ(f.screen().isPlaying(), c.asks) << "without progress the board is left at once";
      f.engine.advance(2000);
      EXPECT_EQ(f.changes.size(), c.asks ? 0u : 1u);
    }
  }
}

TEST(LeavingAGame, EnterSaysYesEscapeSaysNoAndTheButtonsAnswerToo) {
  const struct {
    const char* label;
    std::function<void(ScreenFixture&)> answer;
    bool leaves;
  } cases[] = {
      {"enter", [](ScreenFixture& f) { press(f, "enter"); }, true},
      {"space", [](ScreenFixture& f) { press(f, "space"); }, true},
      {"escape", [](ScreenFixture& f) { press(f, "escape"); }, false},
      {"yes tapped", [](ScreenFixture& f) { f.tapObject("yes-button"); }, true},
      {"no tapped", [](ScreenFixture& f) { f.tapObject("no-button"); }, false},
      {"ring walked to no, then enter",
       [](ScreenFixture& f) {
         press(f, "tab");  // shows the ring on the first button
         press(f, "tab");
         press(f, "enter");
       },
       false},
  };
  for (const char* key : {"r", "escape-then-menu"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(key) + ": " + c.label);
      ScreenFixture f;
      f.open({{"level", 7}});
      makePair(f);
      if (std::string(key) == "r") {
        press(f, "r");
      } else {
        press(f, "escape");  // the pause window
        f.tapObject("pause-menu-button");
      }
      ASSERT_TRUE(asking(f));
      const bool restart = std::string(key) == "r";
      EXPECT_EQ(f.find("question-window")->fields["question"], restart ? "restart" : "menu");
      c.answer(f);
      EXPECT_FALSE(asking(f));
      f.engine.advance(2000);
      if (c.leaves) {
        ASSERT_EQ(f.changes.size(), 1u);
        EXPECT_EQ(f.changes[0].scene, restart ? "game" : "menu");
      } else {
        EXPECT_TRUE(f.changes.empty());
        EXPECT_TRUE(f.screen().isPlaying());
        EXPECT_TRUE(f.screen().tileAt(1).word_text->isVisible) << "the words come back";
      }
    }
  }
}

TEST(LeavingAGame, TheQuestionHoldsTheClockAndHidesTheWords) {
  ScreenFixture f;
  f.open({{"level", 7}, {"time_left", 100}});
  makePair(f);
  f.engine.advance(1000);
  const int left = f.screen().timeLeft();
  f.tapObject("menu-button");
  ASSERT_TRUE(asking(f));
  EXPECT_FALSE(f.screen().tileAt(1).word_text->isVisible);
  f.wallClock += 30;
  f.engine.advance(30000);
  EXPECT_EQ(f.screen().timeLeft(), left) << "no second runs out behind the question";
  f.screen().button_click(f.tileOf("w6.1"));
  f.engine.runFrame();
  f.engine.suspend();
  f.engine.resume();
  f.engine.runFrame();
  EXPECT_EQ(f.find("pause-window"), nullptr) << "a lost focus opens no pause over the question";
  press(f, "escape");
  const int64_t seconds = f.screen().secondsOnBoard();
  EXPECT_LE(seconds, 2) << "the seconds behind the question do not count";
  f.engine.advance(1000);
  EXPECT_EQ(f.screen().timeLeft(), left - 1) << "the clock goes on";
}

TEST(LeavingAGame, ARelaxOrZenGameLeftHalfWayCountsForTheRecords) {
  const struct {
    const char* label;
    screens::RulesFactory rules;
    const char* button;
    bool yes;
    const app::RecordKind* score;
  } cases[] = {
      {"relax, menu", screens::makeRelaxRules, "menu-button", true, &app::records::kRelaxScore},
      {"relax, restart", screens::makeRelaxRules, "restart-button", true,
       &app::records::kRelaxScore},
      {"zen, menu", screens::makeZenRules, "menu-button", true, &app::records::kZenScore},
      {"relax, cancelled", screens::makeRelaxRules, "menu-button", false,
       &app::records::kRelaxScore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScreenFixture f;
    f.useRules(c.rules);
    f.open({{"current_screen", 3}, {"current_score", 10}});
    makePair(f);
    const int64_t played = f.playedGames();
    f.tapObject(c.button);
    f.tapObject(c.yes ? "yes-button" : "no-button");
    const app::PlayerRecords records(f.board.settings(), f.board.hashes());
    if (c.yes) {
      EXPECT_EQ(records.read(c.score->key), 13) << "10 carried and 3 for a quick pair";
      EXPECT_EQ(f.playedGames(), played + 1) << "counted as a finished game";
    } else {
      EXPECT_EQ(records.read(c.score->key), std::nullopt);
      EXPECT_EQ(f.playedGames(), played);
    }
  }
  ScreenFixture relax;
  relax.useRules(screens::makeRelaxRules);
  relax.open({{"current_screen", 3}, {"current_score", 10}});
  relax.tapObject("menu-button");
  relax.tapObject("yes-button");
  const app::PlayerRecords records(relax.board.settings(), relax.board.hashes());
  EXPECT_EQ(records.read(app::records::kRelaxBoards.key), 2) << "two boards were cleared";
}

TEST(LeavingAGame, TheQuestionNamesWhatLeavingCosts) {
  ScreenFixture campaign;
  campaign.open({{"level", 7}, {"current_screen", 2}});
  campaign.tapObject("menu-button");
  EXPECT_EQ(campaign.textOf("line-2"), "What you have played is lost.");

  ScreenFixture relax;
  relax.useRules(screens::makeRelaxRules);
  relax.open({{"current_screen", 2}});
  relax.tapObject("restart-button");
  EXPECT_EQ(relax.textOf("line-1"), "Start again?");
  EXPECT_EQ(relax.textOf("line-2"), "Your score goes into the records.");
}

}  // namespace
