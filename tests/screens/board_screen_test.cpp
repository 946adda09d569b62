// SPDX-License-Identifier: GPL-3.0-or-later
// The board mechanics every mode shares, played on campaign boards: the grid,
// the looks, taps and their follow-ups, the hint, ending once and leaving.
#include "screens/board_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "screens/support/screen_fixture.h"
#include "tinkerloom/support/extended_objects.h"

namespace {

using nlohmann::json;
using screens::kHintColour;
using screens::kNormalColour;
using screens::kSelectedColour;
using screens::kWrongColour;
using screens_test::ScreenFixture;

// The looks are compared as hex strings, the form in which the fixture reports a word's colour.
const std::string kNormal = screens::hexOf(kNormalColour);
const std::string kSelected = screens::hexOf(kSelectedColour);
const std::string kWrong = screens::hexOf(kWrongColour);
const std::string kHint = screens::hexOf(kHintColour);

// Level 1 has no clock and no allowance; "livescount" gives one where needed.
const json kPlain = {{"level", 1}};

// The order of the children is the order of drawing, so a layer inserted in the wrong place would
// cover the bar or hide the pop-ups. The shuffle layer lies on top of everything and starts fully
// transparent.
TEST(BoardLayers, TheScreenStacksItsNamedLayersBottomToTop) {
  ScreenFixture f;
  f.open(kPlain);
  std::vector<std::string> names;
  for (const auto& child : f.screen().root()->children()) names.push_back(child->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"bgLayer", "nishtyakiGroup", "gameLayer", "messagesLayer",
                                      "guiLayer", "topLayer", "shuffleLayer"}));
  EXPECT_DOUBLE_EQ(f.find("shuffleLayer")->alpha, 0);
  EXPECT_EQ(f.find("tile-1")->parent(), &f.screen().gameLayer());
}

// The bar, left to right on one line 60 units above the bottom edge.
TEST(BoardBar, ItemsSitInOrderOnTheBarLineWithTheirPicturesAndSizes) {
  for (const char* lang : {"en", "ru"}) {
    ScreenFixture f(screens_test::exactBoardWords(), lang);
    f.open(kPlain);
    const std::string l = lang;
    const struct {
      const char* name;
      std::string file;
      double width, height;
    } items[] = {
        {"menu-button", f.ctx.layout.image("menu-button"), 63, 63},
        {"indicator-panel", f.ctx.layout.image("ind-bg"), 229, 64},
        {"hint-button", f.ctx.layout.image("help-" + l), 228, 63},
        {"restart-button", f.ctx.layout.image("restart-" + l), 228, 63},
    };
    double previousX = -1e9;
    for (const auto& item : items) {
      auto* image = dynamic_cast<engine::Image*>(f.find(item.name));
      ASSERT_NE(image, nullptr) << item.name;
      EXPECT_EQ(image->file(), item.file) << lang;
      EXPECT_DOUBLE_EQ(image->width(), item.width) << item.name;
      EXPECT_DOUBLE_EQ(image->height(), item.height) << item.name;
      EXPECT_DOUBLE_EQ(image->y, f.ctx.layout.height - 60) << item.name;
      EXPECT_GT(image->x, previousX) << item.name << " lies right of the one before";
      previousX = image->x;
    }
    auto* menu = f.find("menu-button");
    auto* restart = f.find("restart-button");
    EXPECT_NEAR((menu->x - 63.0 / 2 + restart->x + 228.0 / 2) / 2, f.ctx.layout.center_x, 1e-9)
        << "the bar is centred";

    auto* clock = dynamic_cast<engine::Text*>(f.find("clock"));
    ASSERT_NE(clock, nullptr);
    EXPECT_DOUBLE_EQ(clock->fontSize(), 38);
    EXPECT_EQ(clock->fill, (engine::Color{1, 212 / 255.0, 0, 1}));
    EXPECT_NE(f.find("stopwatch"), nullptr);
  }
}

// Checks the whole stage at three moments, because objects are created at different times: on
// opening, during play with decorations and a pop-up, and on leaving with the loading window.
TEST(BoardLayers, EveryObjectOfTheScreenCarriesTheGamesOperations) {
  ScreenFixture f;
  f.open({{"level", 6}, {"time_left", 300}});
  const std::vector<std::string> none;
  // The background, the board, the hidden words and the bar.
  EXPECT_EQ(tinkerloom_test::objectsWithoutExtensions(f.engine.stage()), none);
  f.engine.advance(2500);  // the first decorations drift down
  auto* decorations = dynamic_cast<engine::Group*>(f.find("nishtyakiGroup"));
  ASSERT_NE(decorations, nullptr);
  // Without a decoration on the stage the next check would pass without having looked at one.
  ASSERT_GT(decorations->numChildren(), 0u);
  f.pair(f.tileOf("w4.1"), f.tileOf("w4.2"));  // the pop-up
  EXPECT_EQ(tinkerloom_test::objectsWithoutExtensions(f.engine.stage()), none) << "playing";
  f.tapObject("menu-button");  // the loading window
  EXPECT_EQ(tinkerloom_test::objectsWithoutExtensions(f.engine.stage()), none) << "leaving";
}

TEST(BoardGrid, TilesFillColumnsTopToBottomAroundTheRaisedCentre) {
  ScreenFixture f;
  f.open(kPlain);
  const double cx = f.ctx.layout.center_x, fy = f.ctx.layout.center_y - 40;
  const struct {
    int tile;
    double x, y;
  } cases[] = {
      {1, cx - 1.5 * 253, fy - 3 * 94},
      {7, cx - 1.5 * 253, fy + 3 * 94},
      {8, cx - 0.5 * 253, fy - 3 * 94},
      {28, cx + 1.5 * 253, fy + 3 * 94},
  };
  for (const auto& c : cases) {
    const auto& sprite = *f.screen().tileAt(c.tile).sprite;
    EXPECT_DOUBLE_EQ(sprite.x, c.x) << c.tile;
    EXPECT_DOUBLE_EQ(sprite.y, c.y) << c.tile;
    EXPECT_EQ(sprite.blendMode, engine::BlendMode::Multiply);
    EXPECT_DOUBLE_EQ(f.screen().tileAt(c.tile).word_text->y, c.y - 10);
  }
}

TEST(BoardGrid, EveryTileCarriesItsRecordAndStartsNormal) {
  ScreenFixture f;
  f.open(kPlain);
  std::set<std::string> words;
  for (int i = 1; i <= 28; ++i) {
    const auto& tile = f.screen().tileAt(i);
    const auto& fields = tile.sprite->fields;
    EXPECT_EQ(fields["index"], i);
    EXPECT_EQ(fields["active"], 1);
    EXPECT_EQ(fields["correct_cat"], tile.correct_cat);
    EXPECT_EQ(fields["categories"], json(tile.categories));
    EXPECT_EQ(fields["word"], tile.word_text->text());
    EXPECT_EQ(f.look(i), "normal");
    EXPECT_EQ(f.wordColour(i), kNormal);
    EXPECT_EQ(tile.sprite->name, "tile-" + std::to_string(i));
    words.insert(tile.word_text->text());
  }
  EXPECT_EQ(words.size(), 28u);
}

TEST(BoardGrid, ALongWordIsScaledToKeepThreeUnitsEachSide) {
  const std::string longWord = "an-extremely-long-word-for-a-stone";
  ScreenFixture f(screens_test::exactBoardWords(false, longWord));
  f.open(kPlain);
  const auto& tile = f.screen().tileAt(f.tileOf(longWord));
  const double room = tile.sprite->width();
  EXPECT_DOUBLE_EQ(tile.word_text->xScale, room / (tile.word_text->width() + 6));
  EXPECT_DOUBLE_EQ(tile.word_text->yScale, tile.word_text->xScale);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(f.tileOf("w1.1")).word_text->xScale, 1);
}

TEST(BoardTaps, SelectingAndDeselectingATile) {
  ScreenFixture f;
  f.open(kPlain);
  const int tile = f.tileOf("w3.1");
  f.tap(tile);
  EXPECT_EQ(f.screen().selectedTile(), tile);
  EXPECT_EQ(f.look(tile), "selected");
  EXPECT_EQ(f.wordColour(tile), kSelected);
  // The second tap on the same stone takes the selection back; it is not judged as a pair with
  // itself.
  f.tap(tile);
  EXPECT_EQ(f.screen().selectedTile(), 0);
  EXPECT_EQ(f.look(tile), "normal");
  EXPECT_EQ(f.wordColour(tile), kNormal);
}

TEST(BoardTaps, APairBreaksBothStonesAndShrinksThemAwayAfter400Ms) {
  ScreenFixture f;
  f.open(kPlain);
  const int a = f.tileOf("w4.1"), b = f.tileOf("w4.2");
  f.pair(a, b);
  for (const int t : {a, b}) {
    EXPECT_EQ(f.look(t), "broken");
    EXPECT_FALSE(f.screen().tileAt(t).active);
    EXPECT_EQ(f.screen().tileAt(t).sprite->fields["active"], 0);
  }
  EXPECT_EQ(f.screen().selectedTile(), 0);
  EXPECT_GT(f.screen().messagesLayer().numChildren(), 0u) << "the pop-up names the category";

  f.engine.advance(300);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(a).sprite->alpha, 1) << "nothing shrinks before 400 ms";
  f.engine.advance(450);
  for (const int t : {a, b}) {
    EXPECT_DOUBLE_EQ(f.screen().tileAt(t).sprite->alpha, 0);
    EXPECT_DOUBLE_EQ(f.screen().tileAt(t).word_text->alpha, 0);
    EXPECT_DOUBLE_EQ(f.screen().tileAt(t).sprite->xScale, 0.3);
  }
}

TEST(BoardTaps, AMatchedTileIgnoresTaps) {
  ScreenFixture f;
  f.open(kPlain);
  const int a = f.tileOf("w4.1"), b = f.tileOf("w4.2");
  f.pair(a, b);
  f.engine.advance(200);  // still visible, within 700 ms of the pair
  f.tap(a);
  EXPECT_EQ(f.screen().selectedTile(), 0);
  EXPECT_EQ(f.look(a), "broken");
}

TEST(BoardTaps, AWrongPairShowsRedThenEveryTileReturnsToNormal) {
  ScreenFixture f;
  f.open(kPlain);
  const int a = f.tileOf("w1.1"), b = f.tileOf("w2.1");
  f.pair(a, b);
  // A pair made during the pause is still broken when the reset runs.
  f.engine.advance(200);
  const int matchedA = f.tileOf("w6.1"), matchedB = f.tileOf("w6.2");
  f.pair(matchedA, matchedB);
  EXPECT_EQ(f.look(a), "wrong");
  EXPECT_EQ(f.wordColour(b), kWrong);
  EXPECT_EQ(f.screen().selectedTile(), 0);
  EXPECT_EQ(f.screen().errorCount(), 0) << "counted only when the tiles reset";

  f.engine.advance(300);
  EXPECT_EQ(f.screen().errorCount(), 1);
  EXPECT_EQ(f.screen().tileAt(matchedB).sprite->xScale, 1) << "before its own follow-up";
  for (int i = 1; i <= 28; ++i) {
    EXPECT_EQ(f.look(i), "normal") << i;
    EXPECT_EQ(f.wordColour(i), kNormal) << i;
  }
  EXPECT_DOUBLE_EQ(f.screen().tileAt(matchedA).sprite->alpha, 0);
  EXPECT_DOUBLE_EQ(f.screen().tileAt(matchedA).word_text->alpha, 0);
  EXPECT_TRUE(f.screen().isPlaying()) << "no allowance on this level";
}

TEST(BoardTaps, ATileTappedDuringTheWrongPairPauseStaysVisiblySelected) {
  ScreenFixture f;
  f.open(kPlain);
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
  const int chosen = f.tileOf("w5.1");
  f.tap(chosen);
  // Past the 500 ms reset, which returns the other tiles to normal but has to spare the one
  // selected meanwhile.
  f.engine.advance(520);
  EXPECT_EQ(f.screen().selectedTile(), chosen);
  EXPECT_EQ(f.look(chosen), "selected");
  EXPECT_EQ(f.wordColour(chosen), kSelected);

  f.tap(f.tileOf("w5.2"));
  EXPECT_EQ(f.look(chosen), "broken") << "the kept selection makes the next pair";
}

TEST(BoardHint, ColoursBothTilesOfOneCategoryOnceABoard) {
  ScreenFixture f;
  f.open(kPlain);
  f.tapObject("hint-button");
  std::vector<int> hinted;
  for (int i = 1; i <= 28; ++i) {
    if (f.wordColour(i) == kHint) hinted.push_back(i);
  }
  ASSERT_EQ(hinted.size(), 2u);
  EXPECT_EQ(f.screen().tileAt(hinted[0]).correct_cat, f.screen().tileAt(hinted[1]).correct_cat);
  EXPECT_DOUBLE_EQ(f.find("hint-button")->alpha, 0.3);

  // Used: tapping again after the hinted words were recoloured shows nothing new.
  f.tap(hinted[0]);
  f.tap(hinted[0]);
  f.tapObject("hint-button");
  int stillHinted = 0;
  for (int i = 1; i <= 28; ++i) stillHinted += f.wordColour(i) == kHint;
  EXPECT_EQ(stillHinted, 1);
}

TEST(BoardHint, ASelectedTileOfTheHintedCategoryStaysVisiblySelected) {
  bool sawIt = false;
  for (uint64_t seed = 1; seed <= 60 && !sawIt; ++seed) {
    ScreenFixture f;
    f.open(kPlain);
    const int chosen = 1;
    f.tap(chosen);
    f.engine.random().seed(seed);
    f.screen().show_hint();
    for (int i = 1; i <= 28; ++i) {
      if (i == chosen || f.screen().tileAt(i).correct_cat != f.screen().tileAt(chosen).correct_cat)
        continue;
      if (f.wordColour(i) != kHint) continue;
      sawIt = true;  // the hint chose the selected tile's category
      EXPECT_EQ(f.wordColour(chosen), kSelected);
      EXPECT_EQ(f.look(chosen), "selected");
      EXPECT_EQ(f.screen().selectedTile(), chosen);
    }
  }
  EXPECT_TRUE(sawIt) << "no seed made the hint choose the selected tile's category";
}

TEST(BoardHint, ColoursTheOneTileLeftOfACategory) {
  // After the bridge pair, categories 1 and 2 keep one active tile each; play
  // down to them and one more pair, then hint until one of the lone ones is
  // chosen (the choice is random, weighted by tiles).
  bool sawOne = false, sawTwo = false;
  for (uint64_t seed = 1; seed <= 40 && !(sawOne && sawTwo); ++seed) {
    ScreenFixture f(screens_test::exactBoardWords(true));
    f.open(kPlain);
    f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
    for (int c = 3; c <= 13; ++c) {
      f.pair(f.tileOf("w" + std::to_string(c) + ".1"), f.tileOf("w" + std::to_string(c) + ".2"));
    }
    f.engine.advance(450);
    ASSERT_TRUE(f.screen().isPlaying());
    f.engine.random().seed(seed);
    f.screen().show_hint();
    std::vector<std::string> hinted;
    for (int i = 1; i <= 28; ++i) {
      if (f.wordColour(i) == kHint) hinted.push_back(f.screen().tileAt(i).word_text->text());
    }
    if (hinted.size() == 1) {
      sawOne = true;
      EXPECT_TRUE(hinted[0] == "w1.2" || hinted[0] == "w2.2") << hinted[0];
    } else {
      ASSERT_EQ(hinted.size(), 2u);
      sawTwo = true;
      EXPECT_EQ(std::set<std::string>(hinted.begin(), hinted.end()),
                (std::set<std::string>{"w14.1", "w14.2"}));
    }
  }
  EXPECT_TRUE(sawOne);
  EXPECT_TRUE(sawTwo);
}

TEST(BoardEnd, ABoardEmptiedByTwoQuickPairsIsClearedOnce) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto pairs = f.drawnPairs();
  // Leaves the last two pairs: of 14, the pairs 0 to 11 are played here.
  for (size_t i = 0; i + 2 < pairs.size(); ++i) f.pair(pairs[i].first, pairs[i].second);
  f.engine.advance(450);
  // The count is taken before the end, so the check below sees only what the final two pairs add.
  const int64_t before = f.playedGames();
  // The last two pairs, one frame apart: both follow-ups find the board empty.
  f.pair(pairs[pairs.size() - 2].first, pairs[pairs.size() - 2].second);
  f.pair(pairs.back().first, pairs.back().second);
  f.engine.advance(450);
  EXPECT_EQ(f.playedGames(), before + 1);
  int windows = 0;
  // Counts the windows instead of looking one up by name, since a lookup would not reveal a second
  // one.
  for (const auto& child : f.screen().guiLayer().children())
    windows += child->name == "result-window";
  EXPECT_EQ(windows, 1);
}

TEST(BoardEnd, TheLastPairsStonesShrinkAwayEvenWhenAnEarlierTestEndedTheBoard) {
  const struct {
    const char* what;
    json params;
  } cases[] = {
      {"the level is cleared", {{"level", 1}}},
      {"the next board loads", {{"level", 5}, {"current_screen", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenFixture f;
    f.open(c.params);
    const auto pairs = f.drawnPairs();
    for (size_t i = 0; i + 2 < pairs.size(); ++i) f.pair(pairs[i].first, pairs[i].second);
    f.engine.advance(450);
    // 200 ms apart: the first follow-up finds the board empty and ends it.
    f.pair(pairs[pairs.size() - 2].first, pairs[pairs.size() - 2].second);
    f.engine.advance(200);
    f.pair(pairs.back().first, pairs.back().second);
    f.engine.advance(250);
    ASSERT_FALSE(f.screen().isPlaying());
    f.engine.advance(500);  // the last pair's follow-up and its fade
    for (const int t : {pairs.back().first, pairs.back().second}) {
      EXPECT_DOUBLE_EQ(f.screen().tileAt(t).sprite->alpha, 0) << t;
      EXPECT_DOUBLE_EQ(f.screen().tileAt(t).word_text->alpha, 0) << t;
      EXPECT_DOUBLE_EQ(f.screen().tileAt(t).sprite->xScale, 0.3) << t;
    }
    EXPECT_EQ(f.playedGames(), 1) << "the board is cleared once";
  }
}

TEST(BoardEnd, AWrongPairJustBeforeTheTimeUpLosesItsRedUnderTheGameOver) {
  ScreenFixture f;
  f.open({{"level", 6}, {"time_left", 1}});
  // The pair is made at about 700 ms and its reset falls at about 1200, while the clock runs out
  // at 1000. The advances below stop at about 1100 and 1400, one on each side of the reset.
  f.engine.advance(700);
  const int a = f.tileOf("w1.1"), b = f.tileOf("w2.1");
  f.pair(a, b);  // its reset is due 200 ms after the clock runs out
  f.engine.advance(400);
  ASSERT_TRUE(f.screen().timedOut());
  EXPECT_EQ(f.textOf("clock"), "0:00") << "the clock shows the time ran out";
  f.engine.advance(300);
  for (const int t : {a, b}) {
    EXPECT_EQ(f.look(t), "normal") << t;
    EXPECT_EQ(f.wordColour(t), kNormal) << t;
  }
  EXPECT_EQ(f.screen().errorCount(), 0) << "a wrong pair after the end does not count";
  // The game is counted when the time runs out, and the late reset must not add another.
  EXPECT_EQ(f.playedGames(), 1);
}

// Each wrong pair has its own reset. The first uses one of the two allowed mistakes, the second
// ends the board, and a single window and a single counted game have to come out of it.
TEST(BoardEnd, TwoQuickWrongPairsBothCountAndOpenOneGameOver) {
  ScreenFixture f;
  f.open({{"level", 1}, {"livescount", 2}});
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
  f.pair(f.tileOf("w3.1"), f.tileOf("w4.1"));
  // Long enough for both 500 ms resets, as the pairs are only a few frames apart.
  f.engine.advance(560);
  EXPECT_EQ(f.screen().errorCount(), 2);
  EXPECT_FALSE(f.screen().isPlaying());
  int windows = 0;
  // The game-over window goes into the top layer, unlike the window of a cleared level, which lies
  // in the GUI layer.
  for (const auto& child : f.screen().topLayer().children())
    windows += child->name == "result-window";
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(f.playedGames(), 1);
}

TEST(BoardEnd, TimeRunningOutBeforeTheLastPairsTestLeavesTheGameOver) {
  ScreenFixture f;
  // One second on the clock; the last pair lands just before the tick.
  f.open({{"level", 6}, {"time_left", 1}});
  const auto pairs = f.drawnPairs();
  // Keeps one pair back, so the board is not yet empty when the follow-ups run.
  for (size_t i = 0; i + 1 < pairs.size(); ++i) f.pair(pairs[i].first, pairs[i].second);
  f.engine.advance(450);  // every earlier end-of-board test has run
  // Makes sure that the clock still has time left. If playing the pairs took longer, the last one
  // would come after the tick and the test would prove nothing.
  ASSERT_LT(f.engine.now(), 950);
  f.pair(pairs.back().first, pairs.back().second);  // its test would run after the tick
  f.engine.advance(700);
  EXPECT_TRUE(f.screen().timedOut());
  ASSERT_NE(f.find("result-window"), nullptr);
  // Reason 2 goes with the time-out that timedOut() reports.
  EXPECT_EQ(f.find("result-window")->fields["reason"], 2);
  EXPECT_EQ(f.playedGames(), 1) << "the board is not also counted as cleared";
  // The last pair's follow-up came due after the tick; two more seconds show that it started
  // nothing.
  f.engine.advance(2000);
  EXPECT_TRUE(f.changes.empty()) << "no next board or level window after the game over";
}

TEST(BoardLeaving, BarButtonsLeaveThroughTheLoadingWindow) {
  const struct {
    const char* button;
    const char* scene;
    json params;
    double delayMs;
  } cases[] = {
      {"menu-button", "menu", json::object(), 500},
      {"restart-button", "game", {{"level", 7}}, 1500},
  };
  for (const auto& c : cases) {
    ScreenFixture f;
    f.open({{"level", 7}, {"current_screen", 1}, {"time_left", 100}});
    f.tapObject(c.button);
    // The screen counts as left from the moment of the tap, with the clock and decorations
    // stopped, although the scene changes only later.
    EXPECT_EQ(f.screen().phase(), screens::BoardScreen::Phase::Left) << c.button;
    EXPECT_FALSE(f.screen().clockRunning());
    EXPECT_FALSE(f.screen().decorationsRunning());
    EXPECT_EQ(f.interstitials, 1);
    // Stops 100 ms short of the change and then goes 100 ms past it, which pins the delay from
    // both sides.
    f.engine.advance(c.delayMs - 100);
    EXPECT_TRUE(f.changes.empty()) << c.button;
    f.engine.advance(200);
    ASSERT_EQ(f.changes.size(), 1u) << c.button;
    EXPECT_EQ(f.changes[0].scene, c.scene);
    EXPECT_EQ(f.changes[0].params, c.params);
  }
}

TEST(BoardLeaving, FollowUpsOfALeftScreenOnlyTidyTheLooks) {
  ScreenFixture f;
  f.open({{"level", 6}, {"time_left", 300}});
  const int a = f.tileOf("w1.1"), b = f.tileOf("w2.1");
  f.pair(a, b);
  const int c = f.tileOf("w3.1");
  f.pair(c, f.tileOf("w3.2"));
  f.tapObject("menu-button");
  f.tapObject("yes-button");
  const std::string clock = f.textOf("clock");
  f.engine.advance(800);  // under the loading pop-up
  EXPECT_EQ(f.look(a), "normal") << "no red words under the loading pop-up";
  EXPECT_DOUBLE_EQ(f.screen().tileAt(c).sprite->alpha, 0) << "the stones shrank away";
  f.engine.advance(2200);
  EXPECT_EQ(f.screen().errorCount(), 0) << "the wrong pair does not count";
  EXPECT_EQ(f.textOf("clock"), clock) << "the clock stopped";
  EXPECT_EQ(f.changes.size(), 1u);
}

// A replaced screen must take its timers with it. Its pending reset would otherwise reach a board
// that no longer exists, or count a mistake on the new one.
TEST(BoardLeaving, ALeftScreenObjectIsGoneForItsTimers) {
  ScreenFixture f;
  f.open({{"level", 6}, {"time_left", 300}});
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));
  f.open({{"level", 6}, {"time_left", 300}});  // replaces it before its reset is due
  f.engine.advance(3000);
  EXPECT_EQ(f.screen().errorCount(), 0);
  // 300 seconds less three ticks are 297, shown as 4:57. Any other reading would mean that the old
  // board's clock had interfered.
  EXPECT_EQ(f.textOf("clock"), "4:57");
}

}  // namespace
