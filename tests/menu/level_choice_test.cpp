// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/level_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boards/level_config.h"
#include "menu/level_pages.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

using boards::level_config::Level;
using boards::level_config::LevelTable;

// Sixty levels unless a test gives its own: level k has k % 5 + 1 screens,
// a clock on even levels and lives on every third.
LevelTable testLevels(int count = 60) {
  std::vector<Level> levels;
  for (int k = 1; k <= count; ++k) {
    // The fields are screens, time limit and lives, where 0 means no limit. Level 9 gets 9 % 5 + 1
    // = 5 screens, no clock and 5 lives; level 10 gets 1 screen, a clock of 60 and no lives limit.
    levels.push_back({k % 5 + 1, k % 2 == 0 ? 60 : 0, k % 3 == 0 ? k % 5 + 1 : 0});
  }
  return LevelTable(levels);
}

class LevelChoiceTest : public ::testing::Test, public MenuFixture {
 protected:
  void setProgress(int64_t level) {
    settings().setHashed("current_level", level, board.hashes().levelHash(level));
  }
  // The menu with `table`, on the level choice, scrolled and faded in.
  menu::LevelChoice& openChoice(const LevelTable& table) {
    auto& scene = open();
    scene.useLevelTable(table);
    scene.showLevelChoice();
    wait(400);
    return *scene.levelChoice();
  }
  int shownPage(const menu::LevelChoice& choice) const {
    return static_cast<int>(-choice.scrollView().contentX() / ctx.layout.width) + 1;
  }
  // The page whose highlighted bullet is lit, 0 when none or several are.
  int litBullet(const menu::LevelChoice& choice) const {
    int lit = 0;
    for (int p = 1; p <= choice.pages(); ++p) {
      if (choice.highlightedBullet(p).alpha == 1) lit = lit == 0 ? p : -1;
    }
    return lit < 0 ? 0 : lit;
  }
  // A drag across the pages that starts on level `slot`'s tile.
  void dragFrom(int slot, double dx) {
    const auto [x, y] = centreOf("level-" + std::to_string(slot));
    press(x, y, dx, 0, 5);
    wait(400);
  }
  const std::string& fileOf(const std::string& name) const {
    return dynamic_cast<engine::Image&>(get(name)).file();
  }
  LevelTable table = testLevels();
};

TEST_F(LevelChoiceTest, TheViewIsBuiltAsAPagedStripBelowItsTitle) {
  auto& choice = openChoice(table);
  EXPECT_EQ(choice.pages(), 4);
  const auto& options = choice.scrollView().options();
  EXPECT_DOUBLE_EQ(options.left, 9);
  EXPECT_DOUBLE_EQ(options.top, 126);
  EXPECT_DOUBLE_EQ(options.width, ctx.layout.width);
  EXPECT_DOUBLE_EQ(options.height, 500);
  EXPECT_DOUBLE_EQ(options.scrollWidth, 4 * ctx.layout.width);
  EXPECT_DOUBLE_EQ(options.friction, 0.2);
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("choose_level")).text(), "CHOOSE LEVEL");
  EXPECT_DOUBLE_EQ(get("choose_level").y, 60);

  auto& level17 = get("level-17");
  EXPECT_EQ(level17.parent(), &choice.scrollView().content()) << "tiles move with the pages";
  EXPECT_DOUBLE_EQ(level17.x, ctx.layout.width + (ctx.layout.width - 720) / 2 + 180);
  EXPECT_DOUBLE_EQ(level17.y, 80);
  EXPECT_DOUBLE_EQ(level17.width(), 161);
  EXPECT_DOUBLE_EQ(level17.height(), 170);

  // Bullets: 20 apart, their line centred, 100 above the bottom.
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    auto& plain = get("page-" + std::to_string(p));
    EXPECT_DOUBLE_EQ(plain.x, ctx.layout.center_x - 20 * 4 / 2.0 + 20 * (p - 1) + 12);
    EXPECT_DOUBLE_EQ(plain.y, ctx.layout.height - 100);
    EXPECT_EQ(plain.parent(), &scene().viewLayer()) << "outside the scroll view";
    EXPECT_EQ(fileOf("current-page-" + std::to_string(p)), ctx.layout.image("slider-cur-page"));
  }
}

TEST_F(LevelChoiceTest, WithNothingDoneOnlyLevelOneIsOpen) {
  auto& choice = openChoice(table);
  EXPECT_EQ(shownPage(choice), 1);
  EXPECT_EQ(litBullet(choice), 1);
  EXPECT_EQ(fileOf("level-1"), ctx.layout.image("slider-def"));
  for (int k : {2, 15, 16, 60})
    EXPECT_EQ(fileOf("level-" + std::to_string(k)), ctx.layout.image("slider-locked"));
  tap("level-2");
  EXPECT_TRUE(changes.empty()) << "a locked tile does nothing";
  tap("level-1");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].scene, "game");
  EXPECT_EQ(changes[0].params, (nlohmann::json{{"level", 1}}));
}

TEST_F(LevelChoiceTest, ItOpensOnThePageOfTheLastCompletedLevel) {
  struct Case {
    int64_t progress;
    int page;
  };
  // Progress past the last level, however far, opens the last page.
  const Case cases[] = {{0, 1}, {15, 1}, {16, 2}, {31, 3}, {60, 4}, {61, 4}, {INT64_MAX, 4}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.progress);
    setProgress(c.progress);
    auto& choice = openChoice(table);
    EXPECT_EQ(shownPage(choice), c.page);
    EXPECT_DOUBLE_EQ(choice.restX(), -(c.page - 1) * ctx.layout.width);
    EXPECT_EQ(litBullet(choice), c.page);
  }
}

TEST_F(LevelChoiceTest, OpenTilesShowTheirLevelsIconsAndLockedOnesOnlyTheirNumber) {
  setProgress(5);
  openChoice(table);
  // Level 6: 2 screens, clock, lives 2 (6 % 3 == 0); level 5: 1 screen, no clock, no lives.
  auto& tile6 = get("level-6");
  EXPECT_EQ(fileOf("level-6"), ctx.layout.image("slider-def"));
  auto& lives = get("level-6-life-2");
  EXPECT_DOUBLE_EQ(lives.x, tile6.x);
  EXPECT_DOUBLE_EQ(lives.y, tile6.y + 35);
  EXPECT_DOUBLE_EQ(get("level-6-stopwatch").x, tile6.x - 40);
  EXPECT_DOUBLE_EQ(get("level-6-screen-x2").x, tile6.x + 40);

  EXPECT_EQ(fileOf("level-5"), ctx.layout.image("slider-compl"));
  EXPECT_TRUE(has("level-5-screen-x1"));
  EXPECT_FALSE(has("level-5-stopwatch")) << "no time limit, no stopwatch";
  EXPECT_FALSE(has("level-5-life-1")) << "no lives limit, no lives";

  EXPECT_FALSE(has("level-7-screen-x3")) << "a locked tile has no icons";
  auto& number = dynamic_cast<engine::Text&>(get("level-number-7"));
  EXPECT_EQ(number.text(), "7");
  EXPECT_DOUBLE_EQ(number.fontSize(), 57);
  EXPECT_DOUBLE_EQ(number.y, get("level-7").y - 28);

  tap("level-3");
  ASSERT_EQ(changes.size(), 1u) << "a completed level can be played again";
  EXPECT_EQ(changes[0].params["level"], 3);
}

TEST_F(LevelChoiceTest, DragsFromTheOpeningPageMoveOnePageOrSpringBack) {
  struct Case {
    double dx;
    int page;
  };
  const double W = ctx.layout.width;
  for (const Case c :
       {Case{-100, 4}, Case{100, 2}, Case{-99, 3}, Case{99, 3}, Case{-3 * W, 4}, Case{3 * W, 2}}) {
    SCOPED_TRACE(c.dx);
    setProgress(31);  // opens on page 3
    auto& choice = openChoice(table);
    dragFrom(31, c.dx);
    EXPECT_EQ(shownPage(choice), c.page);
    EXPECT_DOUBLE_EQ(choice.restX(), -(c.page - 1) * W);
    EXPECT_EQ(litBullet(choice), c.page);
    EXPECT_TRUE(changes.empty()) << "a drag starts no level";
  }
}

TEST_F(LevelChoiceTest, NoDragGoesBeforeTheFirstPageOrPastTheLast) {
  auto& first = openChoice(table);
  dragFrom(1, 300);
  EXPECT_EQ(shownPage(first), 1);
  setProgress(60);
  auto& last = openChoice(table);
  dragFrom(50, -300);
  EXPECT_EQ(shownPage(last), 4);
  dragFrom(50, 300);
  EXPECT_EQ(shownPage(last), 3) << "the next drag starts from where the last one settled";
}

TEST_F(LevelChoiceTest, ADragThatCatchesThePagesStillSlidingMovesOnFromThePageTheyWereBound) {
  const struct {
    const char* what;
    int64_t progress;   // the page the view opens on
    double firstSwipe;  // 0: none, the view is still sliding to its opening page
    double delayMs;     // from the opening (or the first swipe) to the next swipe
    int page;
  } cases[] = {
      {"two quick left swipes from page 1", 0, -150, 50, 3},
      {"a left swipe while the view slides to page 2", 16, 0, 50, 3},
      {"a left swipe later in that slide", 16, 0, 150, 3},
      {"a quick right swipe after a left one", 0, -150, 50, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setProgress(c.progress);
    auto& scene = open();
    scene.useLevelTable(table);
    scene.showLevelChoice();
    if (c.firstSwipe == 0) {
      wait(c.delayMs);
    } else {
      wait(400);
      press(ctx.layout.center_x, ctx.layout.center_y, c.firstSwipe, 0, 3);
      wait(c.delayMs);
    }
    auto& choice = *scene.levelChoice();
    ASSERT_NE(std::fmod(choice.scrollView().contentX(), ctx.layout.width), 0)
        << "the pages are sliding";
    const double second = c.page == 1 ? 150 : -150;
    press(ctx.layout.center_x, ctx.layout.center_y, second, 0, 3);
    wait(400);
    EXPECT_EQ(shownPage(choice), c.page);
    EXPECT_EQ(litBullet(choice), c.page);
  }
}

TEST_F(LevelChoiceTest, AStillTouchStartsTheLevelAndOneThatMovesBecomesADrag) {
  struct Case {
    double dx, dy;
    bool starts;
  };
  // The limit lies between 5 and 6 units on either axis: up to 5 the touch is still a tap, from 6
  // on it is a drag.
  for (const Case c : {Case{5, 0, true}, Case{0, -5, true}, Case{6, 0, false}, Case{0, 6, false}}) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    // The cases share one fixture, so a start recorded by an earlier case would otherwise be
    // counted again.
    changes.clear();
    openChoice(table);
    const auto [x, y] = centreOf("level-1");
    press(x, y, c.dx, c.dy, 1);
    EXPECT_EQ(changes.size(), c.starts ? 1u : 0u);
  }
}

TEST_F(LevelChoiceTest, SlotsPastTheLastLevelAreDimUnnumberedAndInert) {
  const LevelTable short40 = testLevels(40);
  setProgress(40);
  auto& choice = openChoice(short40);
  EXPECT_EQ(choice.pages(), 3);
  EXPECT_EQ(shownPage(choice), 3);
  auto& slot41 = get("level-41");
  EXPECT_DOUBLE_EQ(slot41.alpha, menu::kEmptySlotAlpha);
  EXPECT_EQ(fileOf("level-41"), ctx.layout.image("slider-def")) << "the current picture, dimmed";
  EXPECT_EQ(fileOf("level-42"), ctx.layout.image("slider-locked"));
  EXPECT_FALSE(has("level-number-41"));
  EXPECT_TRUE(has("level-45"));
  EXPECT_FALSE(has("level-46"));
  tap("level-41");
  tap("level-45");
  EXPECT_TRUE(changes.empty());
  tap("level-40");
  ASSERT_EQ(changes.size(), 1u) << "every real level can be played";
  EXPECT_EQ(changes[0].params["level"], 40);
}

TEST_F(LevelChoiceTest, StartingALevelLeavesTheMenuWithItsRecord) {
  setProgress(2);
  openChoice(table);
  // Forgets the sounds of opening the view, so that the single click counted below is the tile's.
  audio.clearRecords();
  tap("level-3");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].params, (nlohmann::json{{"level", 3}}));
  EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 1);
  EXPECT_EQ(audio.disposed, std::vector<std::string>{menu::kMenuMusic});
}

TEST_F(LevelChoiceTest, ReopeningStartsFromTheProgressPageNotTheLastPageLookedAt) {
  setProgress(16);
  auto& scene = open();
  scene.useLevelTable(table);
  scene.showLevelChoice();
  wait(400);
  dragFrom(16, -200);
  ASSERT_EQ(shownPage(*scene.levelChoice()), 3);
  tap("menu-button");
  tap("start-game");
  tap("game");
  wait(400);
  EXPECT_EQ(shownPage(*scene.levelChoice()), 2);
  EXPECT_EQ(litBullet(*scene.levelChoice()), 2);
}

TEST_F(LevelChoiceTest, ATouchStillDownWhenTheViewIsReplacedStartsNothing) {
  auto& choice = openChoice(table);
  (void)choice;
  const auto [x, y] = centreOf("level-1");
  engine.injectTouch(engine::TouchEvent::Phase::Began, x, y);
  engine.runFrame();
  scene().showMainView();  // another finger on the menu button
  engine.injectTouch(engine::TouchEvent::Phase::Ended, x, y);
  engine.runFrame();
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(has("start-game"));
}

TEST_F(LevelChoiceTest, TheGamesOwnTableFillsWholePages) {
  auto& scene = open();
  scene.showLevelChoice();
  ASSERT_NE(scene.levelChoice(), nullptr);
  const int levels = boards::level_config::init().size();
  EXPECT_EQ(scene.levelChoice()->pages(), menu::pageCount(levels));
  EXPECT_TRUE(has("level-" + std::to_string(levels)));
  EXPECT_TRUE(has("level-number-" + std::to_string(levels)));
}

}  // namespace
}  // namespace menu_test
