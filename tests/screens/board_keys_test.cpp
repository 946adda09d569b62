// SPDX-License-Identifier: GPL-3.0-or-later
// A board played from the keyboard: the focus ring over the stones, Enter,
// H and R, the pause screen and its keys, the pause a lost window focus opens
// on a timed board, and the feedback that does not rest on colour alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "boards/level_config.h"
#include "screens/board_screen.h"
#include "screens/relax_rules.h"
#include "screens/support/screen_fixture.h"
#include "screens/versus_mistake.h"
#include "screens/versus_time.h"
#include "screens/zen_rules.h"

namespace {

using nlohmann::json;
using screens_test::levelWhere;
using screens_test::ScreenFixture;

// A key pressed and released, handled in the next frame (as the driver does).
void press(ScreenFixture& f, const std::string& key, bool ctrl = false) {
  // The event starts out as a key going down; the same event is then sent again as the release,
  // and one frame handles both.
  engine::KeyEvent event;
  event.name = key;
  event.ctrl = ctrl;
  f.engine.injectKey(event);
  event.down = false;
  f.engine.injectKey(event);
  f.engine.runFrame();
}

// Gives 0 when there is no ring, nothing is focused, or the focused object has no index. Tiles are
// numbered from 1, so 0 cannot be mistaken for one.
int focusedTile(const ScreenFixture& f) {
  const auto* ring = f.screen().focusRing();
  if (!ring || !ring->focused()) return 0;
  return ring->focused()->fields.value("index", 0);
}

// Walks the ring to `tile` with the arrows alone, the way a player would.
void walkTo(ScreenFixture& f, int tile) {
  if (!f.screen().focusRing()->isShown()) press(f, "down");  // the first press shows the ring
  // The longest way across the grid is 3 columns and 6 rows, 9 presses, so 20 is ample; the guard
  // ends the walk if the ring gets stuck.
  for (int guard = 0; guard < 20 && focusedTile(f) != tile; ++guard) {
    const int at = focusedTile(f);
    // Tiles are numbered down the columns, seven to each. Tile 9 gives (9-1)/7 = 1 and (9-1)%7 =
    // 1: second column, second row.
    const int column = (at - 1) / 7, row = (at - 1) % 7;
    const int toColumn = (tile - 1) / 7, toRow = (tile - 1) % 7;
    if (toColumn != column) {
      press(f, toColumn > column ? "right" : "left");
    } else {
      press(f, toRow > row ? "down" : "up");
    }
  }
  // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test goes
  // on.
  ASSERT_EQ(focusedTile(f), tile);
}

void pressTile(ScreenFixture& f, int tile) {
  walkTo(f, tile);
  press(f, "enter");
}

bool wordsShown(const ScreenFixture& f) {
  for (int i = 1; i <= 28; ++i) {
    if (!f.screen().tileAt(i).word_text->isVisible) return false;
  }
  return true;
}

TEST(BoardKeys, AWholeLevelIsPlayedWithTheKeyboardAlone) {
  ScreenFixture f;
  // With a single screen, emptying the board clears the whole level and no second board follows.
  const int level = levelWhere([](const auto& l) { return l.screens == 1; });
  f.open({{"level", level}});
  for (const auto& [first, second] : f.drawnPairs()) {
    pressTile(f, first);
    EXPECT_EQ(f.screen().selectedTile(), first);
    pressTile(f, second);
    // Waits out each pair's follow-up before the next pair, so the last one has opened the result
    // window when the loop ends.
    f.engine.advance(screens::kPairFollowUpMs + 50);
  }
  ASSERT_NE(f.find("result-window"), nullptr);
  EXPECT_EQ(f.find("result-window")->fields["result"], "level-cleared");
  // The window's buttons take the ring too: Next comes first, Menu right of it.
  press(f, "right");  // shows the ring on Next
  // Right moves to Menu and left returns to Next, so Enter has to start the following level and
  // not the menu.
  press(f, "right");
  press(f, "left");
  press(f, "enter");
  // The scene changes only after the loading window has been up for a while, hence the long
  // advance.
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "game");
  EXPECT_EQ(f.changes[0].params["level"], level + 1);
}

// Follows the ring through its states: hidden on opening, shown without moving by the first key,
// moved by the second, hidden by the mouse, and shown again on the same stone.
TEST(BoardKeys, TheRingAppearsAtTheFirstKeyAndHidesWhenTheMouseMoves) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto* ring = f.screen().focusRing();
  ASSERT_NE(ring, nullptr);
  EXPECT_FALSE(ring->isShown());
  EXPECT_FALSE(ring->ring().isVisible);
  press(f, "down");
  EXPECT_TRUE(ring->ring().isVisible);
  EXPECT_EQ(focusedTile(f), 1) << "the first press only shows the ring";
  press(f, "down");
  EXPECT_EQ(focusedTile(f), 2);
  const auto box = ring->ring().contentBounds();
  // The ring's box is compared with the stone's computed centre, so a ring that holds the right
  // focus but is drawn elsewhere still fails.
  const auto [x, y] = screens::tileCentre(f.ctx, 2);
  EXPECT_TRUE(box.contains(x, y)) << "the ring surrounds the focused stone";

  f.engine.injectPointerMove(100, 100);
  f.engine.runFrame();
  EXPECT_FALSE(ring->ring().isVisible);
  press(f, "right");
  EXPECT_EQ(focusedTile(f), 2) << "shown again where it was, without moving";
  EXPECT_TRUE(ring->ring().isVisible);
}

// An arrow at the edge leaves the focus where it is: up from 22 stays on 22 and does not run on to
// 21. Left and right change the number by 7, so 9 goes to 2 or 16. Tab follows the numbering and
// does wrap, from 28 to 1.
TEST(BoardKeys, ArrowsMoveAlongRowsAndColumnsAndStopAtTheEdges) {
  const struct {
    int from;
    const char* key;
    int to;
  } cases[] = {
      {1, "down", 2},   {1, "right", 8},  {1, "up", 1},    {1, "left", 1},    {9, "up", 8},
      {9, "left", 2},   {9, "right", 16}, {7, "down", 7},  {28, "right", 28}, {28, "down", 28},
      {28, "left", 21}, {22, "up", 22},   {22, "tab", 23}, {28, "tab", 1},
  };
  ScreenFixture f;
  f.open({{"level", 1}});
  for (const auto& c : cases) {
    // All cases share one board, so each walk starts from wherever the case before it ended.
    walkTo(f, c.from);
    press(f, c.key);
    EXPECT_EQ(focusedTile(f), c.to) << c.key << " from " << c.from;
  }
}

TEST(BoardKeys, EnterOnABrokenStoneDoesNothingAsATapDoesNothing) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto [first, second] = f.drawnPairs().front();
  pressTile(f, first);
  pressTile(f, second);
  walkTo(f, first);  // the focus reaches it while it is still seen
  press(f, "enter");
  EXPECT_EQ(f.screen().selectedTile(), 0);
  EXPECT_EQ(f.look(first), "broken");
}

// A pair made with the keys: the ring shrinks and fades with its stone and
// is gone with it, and the next arrow goes on from the empty place.
TEST(BoardKeys, TheRingGoesWithItsBrokenStoneAndTheNextArrowGoesOn) {
  ScreenFixture f;
  f.open({{"level", 1}});
  // A pair on one column, so that a stone below the second is left to go to.
  int first = 0, second = 0;
  for (const auto& [a, b] : f.drawnPairs()) {
    if (b % 7 != 0 && (a - 1) / 7 == (b - 1) / 7) {
      first = std::min(a, b), second = std::max(a, b);
      break;
    }
  }
  ASSERT_NE(first, 0) << "no pair of one column on this board";
  pressTile(f, first);
  pressTile(f, second);
  const auto* ring = f.screen().focusRing();
  ASSERT_EQ(focusedTile(f), second);
  f.engine.advance(screens::kPairFollowUpMs + screens::kBreakMs / 2);
  EXPECT_TRUE(ring->ring().isVisible);
  EXPECT_LT(ring->ring().alpha, 1) << "fading with its stone";
  f.engine.advance(screens::kBreakMs / 2 + 50);
  EXPECT_FALSE(ring->ring().isVisible) << "no ring around an empty place";
  f.engine.advance(25000);
  EXPECT_FALSE(ring->ring().isVisible) << "nor later";
  press(f, "down");
  EXPECT_EQ(focusedTile(f), second + 1) << "the arrow goes on from where the stone was";
  EXPECT_TRUE(ring->ring().isVisible);
}

TEST(BoardKeys, HIsTheHintAndRRestarts) {
  ScreenFixture f;
  f.open({{"level", 1}});
  press(f, "h");
  EXPECT_TRUE(f.screen().hintUsed());
  press(f, "r");
  press(f, "enter");  // yes: the hint was used
  f.engine.advance(1600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "game");
  EXPECT_EQ(f.changes[0].params, json({{"level", 1}}));
}

TEST(BoardKeys, EscapeOnTheGameOverWindowGoesToTheMenuAsItsButtonDoes) {
  ScreenFixture f;
  // With an allowance of three, the third wrong pair below ends the board.
  f.open({{"level", levelWhere([](const auto& l) { return l.lives == 3; })}});
  for (int wrong = 1; wrong <= 3; ++wrong) {
    // The same two stones serve each time, because 520 ms is past the reset that turns a wrong
    // pair back to normal.
    f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
    f.engine.advance(520);
  }
  ASSERT_FALSE(f.screen().isPlaying());
  press(f, "escape");
  EXPECT_FALSE(f.screen().isPaused()) << "an ended board has no pause";
  // The way to the menu takes 500 ms, shorter than a restart.
  f.engine.advance(600);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "menu");
}

// ---- Pause

struct PauseWay {
  // One way to open the pause, with the name that SCOPED_TRACE prints when its round fails.
  const char* name;
  std::function<void(ScreenFixture&)> open;
};

const PauseWay kPauseWays[] = {
    {"escape", [](ScreenFixture& f) { press(f, "escape"); }},
    {"back", [](ScreenFixture& f) { press(f, "back"); }},
    {"p", [](ScreenFixture& f) { press(f, "p"); }},
    {"pause", [](ScreenFixture& f) { press(f, "pause"); }},
    {"the pause button", [](ScreenFixture& f) { f.tapObject("pause-button"); }},
};

// Every way in gets a fresh board and the same checks: the clock holds, the words are hidden, taps
// and keys do not reach the board, and Escape brings everything back.
TEST(BoardPause, EveryWayInStopsTheClockAndHidesTheWordsUntilResume) {
  const int level = levelWhere([](const auto& l) { return l.time > 0; });
  for (const auto& way : kPauseWays) {
    SCOPED_TRACE(way.name);
    ScreenFixture f;
    f.open({{"level", level}, {"time_left", 60}});
    // Just over two seconds take the clock from 60 to 58. The extra 10 ms keep the reading clear
    // of the tick itself.
    f.engine.advance(2010);
    const std::string before = f.textOf("clock");
    way.open(f);
    ASSERT_TRUE(f.screen().isPaused());
    EXPECT_TRUE(f.engine.isHeld());
    EXPECT_FALSE(wordsShown(f));
    EXPECT_EQ(f.textOf("line-1"), "Paused");
    f.engine.advance(10000);
    EXPECT_EQ(f.textOf("clock"), before) << "no one thinks for free";
    EXPECT_EQ(f.screen().timeLeft(), 58);

    // These taps must not reach the stones. The proof comes after the resume, where selectedTile()
    // is still 0.
    f.pair(f.tileOf("w1.1"), f.tileOf("w1.2"));  // under the overlay
    press(f, "h");
    EXPECT_FALSE(f.screen().hintUsed()) << "the board takes no keys while paused";

    press(f, "escape");
    EXPECT_FALSE(f.screen().isPaused());
    EXPECT_FALSE(f.engine.isHeld());
    EXPECT_TRUE(wordsShown(f));
    EXPECT_EQ(f.screen().selectedTile(), 0);
    // One more second gives 57. Had the ten paused seconds counted, the clock would be far lower.
    f.engine.advance(1000);
    EXPECT_EQ(f.screen().timeLeft(), 57) << "the clock goes on where it stood";
  }
}

// The first key only shows the ring on the resume button, which is why Enter is pressed twice and
// why "right, right, enter" moves just one step, to the menu button.
TEST(BoardPause, ResumeAndMenuArePressedWithTheRingOrTapped) {
  const struct {
    const char* name;
    std::function<void(ScreenFixture&)> choose;
    bool toMenu;
  } cases[] = {
      {"enter on the first button", [](ScreenFixture& f) { press(f, "enter"), press(f, "enter"); },
       false},
      {"p again", [](ScreenFixture& f) { press(f, "p"); }, false},
      {"tap resume", [](ScreenFixture& f) { f.tapObject("resume-button"); }, false},
      {"right, enter",
       [](ScreenFixture& f) { press(f, "right"), press(f, "right"), press(f, "enter"); }, true},
      {"tap menu", [](ScreenFixture& f) { f.tapObject("pause-menu-button"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture f;
    f.open({{"level", 1}});
    press(f, "p");
    ASSERT_TRUE(f.screen().isPaused());
    c.choose(f);
    // Both choices end the pause and release the engine; the menu depends on that too, since its
    // scene change comes from a timer that has to run.
    EXPECT_FALSE(f.screen().isPaused());
    EXPECT_FALSE(f.engine.isHeld());
    f.engine.advance(600);
    // Resuming must not change the scene, so the count is checked in both cases.
    EXPECT_EQ(f.changes.size(), c.toMenu ? 1u : 0u);
    if (c.toMenu && !f.changes.empty()) {
      EXPECT_EQ(f.changes[0].scene, "menu");
    }
  }
}

// The wall clock goes on behind the pause window; what the board counts from
// it (the speed points, the level's whole time) does not.
TEST(BoardPause, APairRightAfterAResumeScoresAsIfThePauseHadNotHappened) {
  const struct {
    const char* mode;
    screens::RulesFactory rules;
    json record;
  } cases[] = {
      {"relax", screens::makeRelaxRules, nullptr},
      {"zen", screens::makeZenRules, nullptr},
      {"versusmistake", screens::makeVersusMistakeRules, {{"status", 2}}},
      {"versustime", screens::makeVersusTimeRules, {{"status", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ScreenFixture f;
    f.useRules(c.rules);
    f.open(c.record);
    f.wallClock += 2;
    press(f, "p");
    ASSERT_TRUE(f.screen().isPaused());
    f.wallClock += 40;
    f.engine.advance(40000);
    press(f, "p");
    ASSERT_FALSE(f.screen().isPaused());
    f.pair(f.tileOf("w1.1"), f.tileOf("w1.2"));
    EXPECT_EQ(f.textOf("score"), "3") << "2 s of play before the pair, not 42";
    f.wallClock += 1;
    f.pair(f.tileOf("w2.1"), f.tileOf("w2.2"));
    EXPECT_EQ(f.textOf("score"), "6");
  }
}

TEST(BoardPause, TheLevelsTimeLeavesOutThePause) {
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.screens == 1; })}});
  f.wallClock += 5;
  f.tapObject("pause-button");
  ASSERT_TRUE(f.screen().isPaused());
  f.wallClock += 100;
  f.tapObject("resume-button");
  ASSERT_FALSE(f.screen().isPaused());
  f.wallClock += 2;
  f.clearBoard();
  EXPECT_EQ(f.textOf("line-2"), "Time: 0:07");
}

// A board with a clock, which pauses when the player looks away, and one
// without, which has nothing to pause.
struct ClockCase {
  // The record opens the board, and pauses tells whether losing the focus or opening the help
  // should hold it.
  const char* name;
  json record;
  bool pauses;
};
// The levels are looked up by their clock setting and not by number, so the cases survive a
// reordering of the levels.
std::vector<ClockCase> timedAndUntimed() {
  return {{"timed", {{"level", levelWhere([](const auto& l) { return l.time > 0; })}}, true},
          {"untimed", {{"level", levelWhere([](const auto& l) { return l.time == 0; })}}, false}};
}

TEST(BoardPause, ATimedBoardPausesWhenTheWindowGoesAwayAndStaysPaused) {
  for (const auto& c : timedAndUntimed()) {
    SCOPED_TRACE(c.name);
    ScreenFixture f;
    f.open(c.record);
    f.engine.advance(1500);
    const int left = f.screen().timeLeft();
    // Leaves the window and comes straight back. The resume of the engine must not lift the
    // board's own pause.
    f.engine.suspend();
    f.engine.resume();
    EXPECT_EQ(f.screen().isPaused(), c.pauses);
    EXPECT_EQ(f.engine.isHeld(), c.pauses);
    // Five seconds would show clearly on a running clock; only the timed board has a reading to
    // compare.
    f.engine.advance(5000);
    if (c.pauses) {
      EXPECT_EQ(f.screen().timeLeft(), left);
      press(f, "escape");
      EXPECT_FALSE(f.screen().isPaused());
    }
  }
}

TEST(BoardPause, TheHelpOverlayOverATimedBoardPausesItAndClosingItLeavesThePause) {
  for (const auto& c : timedAndUntimed()) {
    SCOPED_TRACE(c.name);
    ScreenFixture f;
    f.open(c.record);
    f.engine.advance(1500);
    const int left = f.screen().timeLeft();
    press(f, "f1");
    ASSERT_TRUE(f.ctx.services.keys->helpShown());
    EXPECT_EQ(f.screen().isPaused(), c.pauses);
    f.engine.advance(5000);
    if (c.pauses) {
      EXPECT_EQ(f.screen().timeLeft(), left) << "the keys are read off the clock";
    }
    press(f, "f1");
    EXPECT_FALSE(f.ctx.services.keys->helpShown());
    EXPECT_EQ(f.screen().isPaused(), c.pauses) << "the pause stays until the player resumes";
  }
  // F1 over the pause screen neither resumes nor pauses twice.
  ScreenFixture f;
  f.open({{"level", levelWhere([](const auto& l) { return l.time > 0; })}});
  press(f, "p");
  press(f, "f1");
  press(f, "f1");
  EXPECT_TRUE(f.screen().isPaused());
  EXPECT_TRUE(f.engine.isHeld());
}

// ---- Feedback beyond colour

TEST(BoardFeedback, AWrongPairWigglesItsTwoStonesAndASelectedStoneRises) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const int a = f.tileOf("w1.1"), b = f.tileOf("w2.1");
  f.tap(a);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(a).sprite->xScale, screens::kSelectedRise);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(a).word_text->xScale, screens::kSelectedRise);
  f.tap(b);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(a).sprite->xScale, 1)
      << "a wrong pair's stones are no longer raised";

  double furthest = 0;
  for (int frame = 0; frame < 12; ++frame) {
    f.engine.runFrame();
    for (const int tile : {a, b}) {
      furthest = std::max(furthest, std::abs(f.screen().tileAt(tile).sprite->x -
                                             screens::tileCentre(f.ctx, tile).first));
    }
  }
  EXPECT_GT(furthest, 3) << "the stones shake";
  EXPECT_LE(furthest, screens::kWiggleReach + 1e-9);
  f.engine.advance(screens::kWiggleMs);
  for (const int tile : {a, b}) {
    EXPECT_DOUBLE_EQ(f.screen().tileAt(tile).sprite->x, screens::tileCentre(f.ctx, tile).first);
    EXPECT_DOUBLE_EQ(f.screen().tileAt(tile).word_text->x, screens::tileCentre(f.ctx, tile).first);
  }
  EXPECT_EQ(f.wordColour(a), screens::hexOf(screens::kWrongColour)) << "the red stays";
  // The cross shook with its stone and is back on the stone's corner.
  const auto cross = f.find("cross-" + std::to_string(a))->contentBounds();
  EXPECT_TRUE(f.screen().tileAt(a).sprite->contentBounds().contains((cross.xMin + cross.xMax) / 2,
                                                                    (cross.yMin + cross.yMax) / 2));
}

// Each look has a shape besides its colour, and only while it has that
// colour: the selected stone an outline, both stones of a wrong pair a
// cross, a hinted stone a bulb. No mark is left on a broken stone.
TEST(BoardFeedback, EveryLookShowsItsMarkExactlyWhileItShowsItsColour) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const int a = f.tileOf("w1.1"), b = f.tileOf("w2.1"), partner = f.tileOf("w1.2");
  auto mark = [&f](int tile) { return f.screen().tileAt(tile).sprite->fields.value("mark", "?"); };
  auto shown = [&f](const std::string& name) {
    const auto* object = f.find(name);
    return object && object->isVisible;
  };
  const std::string n = std::to_string(a);
  EXPECT_EQ(mark(a), "");
  EXPECT_FALSE(shown("outline-" + n) || shown("cross-" + n) || shown("bulb-" + n));

  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<std::pair<int, std::string>> marks;  // tile, mark
  } steps[] = {
      {"selected", [&] { f.tap(a); }, {{a, "outline"}, {b, ""}}},
      {"deselected", [&] { f.tap(a); }, {{a, ""}}},
      {"a wrong pair", [&] { f.pair(a, b); }, {{a, "cross"}, {b, "cross"}}},
      {"the reset", [&] { f.engine.advance(screens::kWrongResetMs + 20); }, {{a, ""}, {b, ""}}},
      {"a right pair", [&] { f.pair(a, partner); }, {{a, ""}, {partner, ""}}},
  };
  for (const auto& step : steps) {
    step.act();
    for (const auto& [tile, expected] : step.marks) {
      EXPECT_EQ(mark(tile), expected) << step.step << ", tile " << tile;
      const std::string number = std::to_string(tile);
      EXPECT_EQ(shown("outline-" + number), expected == "outline") << step.step;
      EXPECT_EQ(shown("cross-" + number), expected == "cross") << step.step;
    }
  }
}

TEST(BoardFeedback, AHintedStoneShowsABulbThatThePauseHidesWithTheWords) {
  ScreenFixture f;
  f.open({{"level", 1}});
  f.screen().show_hint();
  std::vector<int> hinted;
  for (int i = 1; i <= 28; ++i) {
    if (f.wordColour(i) == screens::hexOf(screens::kHintColour)) hinted.push_back(i);
  }
  ASSERT_EQ(hinted.size(), 2u);
  for (int i = 1; i <= 28; ++i) {
    const bool isHinted = std::find(hinted.begin(), hinted.end(), i) != hinted.end();
    EXPECT_EQ(f.find("bulb-" + std::to_string(i))->isVisible, isHinted) << i;
  }
  // The bulb sits on its stone's corner, clear of the word.
  const auto bulb = f.find("bulb-" + std::to_string(hinted[0]))->contentBounds();
  const auto word = f.screen().tileAt(hinted[0]).word_text->contentBounds();
  const auto stone = f.screen().tileAt(hinted[0]).sprite->contentBounds();
  EXPECT_TRUE(stone.contains((bulb.xMin + bulb.xMax) / 2, (bulb.yMin + bulb.yMax) / 2));
  EXPECT_TRUE(bulb.xMax < word.xMin || bulb.yMax < word.yMin) << "clear of the word";

  f.tap(hinted[0]);  // selected: the outline instead
  EXPECT_EQ(f.screen().tileAt(hinted[0]).sprite->fields["mark"], "outline");
  f.tap(hinted[0]);
  f.screen().pause();
  EXPECT_FALSE(f.find("marks")->isVisible) << "a bulb tells as much as a word";
  f.screen().resumeFromPause();
  EXPECT_TRUE(f.find("marks")->isVisible);
  EXPECT_TRUE(f.find("bulb-" + std::to_string(hinted[1]))->isVisible);
}

TEST(BoardFeedback, ALongWordKeepsItsFitWhenItsStoneRises) {
  const std::string longWord = "an extraordinarily long word indeed";
  ScreenFixture f(screens_test::exactBoardWords(false, longWord));
  f.open({{"level", 1}});
  const int tile = f.tileOf(longWord);
  auto& word = *f.screen().tileAt(tile).word_text;
  const double fit = word.xScale;
  ASSERT_LT(fit, 1);
  f.tap(tile);
  EXPECT_DOUBLE_EQ(word.xScale, fit * screens::kSelectedRise);
  f.tap(tile);
  EXPECT_DOUBLE_EQ(word.xScale, fit);
}

}  // namespace
