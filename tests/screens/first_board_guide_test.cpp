// SPDX-License-Identifier: GPL-3.0-or-later
// The first campaign board shows a new player one pair, once.
#include "screens/first_board_guide.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/board_screen.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens_test::ScreenFixture;

int pointedAt(ScreenFixture& f) {
  return f.find("first-board-guide")->fields["next"].get<int>();
}

TEST(FirstBoardGuide, ShowsOnlyOnTheFirstBoardOfTheFirstLevel) {
  struct Case {
    const char* what;
    json params;
    bool shows;
  };
  const Case cases[] = {
      {"level 1", {{"level", 1}}, true},
      {"level 1, its next board", {{"level", 1}, {"current_screen", 2}}, false},
      {"level 2", {{"level", 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenFixture f;
    f.open(c.params);
    EXPECT_EQ(f.screen().guide() != nullptr, c.shows);
    EXPECT_EQ(f.find("first-board-guide") != nullptr, c.shows);
  }
}

// The two tiles are a real pair, the hand moves to the second once the first
// is tapped, and back when the selection is dropped.
TEST(FirstBoardGuide, PointsAtTwoWordsOfOneCategoryAndFollowsTheTaps) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto tiles = f.find("first-board-guide")->fields["tiles"];
  const int first = tiles[0], second = tiles[1];
  EXPECT_EQ(f.partnerOf(first), second);
  EXPECT_EQ(pointedAt(f), first);
  EXPECT_NE(f.find("guide-frame-" + std::to_string(first)), nullptr);
  EXPECT_NE(f.find("guide-frame-" + std::to_string(second)), nullptr);
  EXPECT_EQ(f.textOf("guide-text"), "These two words share a category: tap both");

  f.tap(first);
  EXPECT_EQ(pointedAt(f), second);
  f.tap(first);  // dropped again
  EXPECT_EQ(pointedAt(f), first);
  f.tap(second);  // the second first works too
  EXPECT_EQ(pointedAt(f), first);
}

TEST(FirstBoardGuide, AWrongPairKeepsItAndAPairEndsItForGood) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const int first = f.find("first-board-guide")->fields["tiles"][0];
  f.pair(first, f.strangerOf(first));
  f.engine.advance(600);
  ASSERT_NE(f.screen().guide(), nullptr) << "a wrong pair teaches nothing yet";
  EXPECT_NE(f.ctx.services.settings->getSetting(screens::kGuideSeenSetting), 1);

  f.pair(first, f.partnerOf(first));
  EXPECT_EQ(f.screen().guide(), nullptr);
  EXPECT_EQ(f.find("first-board-guide"), nullptr);
  EXPECT_EQ(f.ctx.services.settings->getSetting(screens::kGuideSeenSetting), 1);

  f.open({{"level", 1}});
  EXPECT_EQ(f.screen().guide(), nullptr) << "it never comes back";
}

TEST(FirstBoardGuide, AnyPairTheFirstPlayerMakesCountsAsLearnt) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto tiles = f.find("first-board-guide")->fields["tiles"];
  for (const auto& [a, b] : f.drawnPairs()) {
    if (a == tiles[0].get<int>()) continue;
    f.pair(a, b);
    break;
  }
  EXPECT_EQ(f.screen().guide(), nullptr);
  EXPECT_EQ(f.ctx.services.settings->getSetting(screens::kGuideSeenSetting), 1);
}

// The guide lies over the board but takes no touch: the stone under its note
// is still played.
TEST(FirstBoardGuide, TheNoteOverAStoneLetsTheTapThroughToIt) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto b = f.find("guide-note")->contentBounds();
  f.engine.injectTap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  f.engine.advance(20);
  EXPECT_NE(f.screen().selectedTile(), 0);
}

TEST(FirstBoardGuide, HidesBehindThePauseWindowWithTheWords) {
  ScreenFixture f;
  f.open({{"level", 1}});
  f.screen().pause();
  EXPECT_FALSE(f.find("first-board-guide")->isVisible);
  f.screen().resumeFromPause();
  EXPECT_TRUE(f.find("first-board-guide")->isVisible);
}

}  // namespace
