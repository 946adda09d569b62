// SPDX-License-Identifier: GPL-3.0-or-later
// The menu from the keyboard: Escape closes the topmost window or steps back
// to the main view, Tab and the arrows move over the buttons and Enter presses
// them as a touch does, and the level pages turn with keys, the wheel and the
// desktop's page arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/focus_ring.h"
#include "menu/about_window.h"
#include "menu/level_choice.h"
#include "menu/menu_scene.h"
#include "menu/records_window.h"
#include "menu/settings_window.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

using boards::level_config::Level;
using boards::level_config::LevelTable;

LevelTable levels(int count) {
  // Plain levels with one screen, no clock and no lives, since only their number matters to these
  // tests.
  return LevelTable(std::vector<Level>(static_cast<size_t>(count), Level{1, 0, 0}));
}

class MenuKeysTest : public ::testing::Test, public MenuFixture {
 protected:
  MenuKeysTest() {
    hooks.showSettings = menu::showSettings;
    hooks.showAbout = menu::showAbout;
    hooks.showRecords = menu::showRecords;
  }
  void key(const std::string& name, bool shift = false) {
    engine::KeyEvent event;
    event.name = name;
    event.shift = shift;
    engine.injectKey(event);
    event.down = false;
    engine.injectKey(event);
    engine.runFrame();
  }
  std::string focused() const {
    const auto* ring = scene().focusRing();
    return ring && ring->focused() ? ring->focused()->name : std::string();
  }
  // Tab until the ring is on `name` (the first Tab only shows the ring).
  void tabTo(const std::string& name) {
    for (int guard = 0; guard < 40 && focused() != name; ++guard) key("tab");
    ASSERT_EQ(focused(), name);
  }
  menu::LevelChoice& openChoice(int levelCount) {
    auto& menu = open();
    static LevelTable table = levels(levelCount);
    table = levels(levelCount);
    menu.useLevelTable(table);
    menu.showLevelChoice();
    wait(400);
    return *menu.levelChoice();
  }
};

TEST_F(MenuKeysTest, EscapeClosesEachWindowOverTheMenuAndThenDoesNothing) {
  for (const char* button : {"settings", "info", "leaderboard"}) {
    SCOPED_TRACE(button);
    open();
    tap(button);
    wait(400);
    ASSERT_TRUE(has("window-picture"));
    // Drops the click made by opening the window, so the one counted below comes from Escape.
    audio.clearRecords();
    key("escape");
    EXPECT_FALSE(has("window-picture"));
    EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 1) << "as the close area clicks";
    key("escape");  // the main view has nowhere to go back to
    EXPECT_TRUE(has("start-game"));
    EXPECT_TRUE(changes.empty());
  }
}

TEST_F(MenuKeysTest, EscapeOnTheRatePromptIsLaterAndStoresTheAnswer) {
  // Three games played is enough for the rate prompt to appear when the menu opens.
  settings().setSetting("played_games", 3);
  open();
  ASSERT_NE(scene().rate_layer(), nullptr);
  key("tab");  // the ring's first press only shows it; nothing is answered
  EXPECT_NE(scene().rate_layer(), nullptr);
  key("escape");
  EXPECT_EQ(scene().rate_layer(), nullptr);
  // No page was opened, yet an answer is stored: Escape counts as declining for now, not as going
  // to rate.
  EXPECT_TRUE(ui.urls.empty());
  EXPECT_EQ(settings().getSetting("rated"), 1);
}

TEST_F(MenuKeysTest, EscapeBringsBackTheMainViewFromEitherChoice) {
  open();
  tap("start-game");
  ASSERT_TRUE(has("choose_game_type"));
  wait(400);  // the view fades in; keys press what a finger could touch
  key("escape");
  EXPECT_TRUE(has("start-game"));
  openChoice(20);
  key("escape");
  EXPECT_TRUE(has("start-game"));
  EXPECT_EQ(scene().levelChoice(), nullptr);
}

TEST_F(MenuKeysTest, TabAndEnterPressTheMainViewsButtonsAsATouchWould) {
  open();
  tabTo("start-game");
  key("enter");
  ASSERT_TRUE(has("choose_game_type"));
  tabTo("relax");
  key("enter");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].scene, "relax");
}

TEST_F(MenuKeysTest, ArrowsMoveBetweenTheGameTypesByWhereTheyStand) {
  open();
  tap("start-game");
  wait(400);
  tabTo("game");
  // Each step starts where the one before it ended, so the order matters. Moves go by position and
  // need not reverse: left from "game" leads to "relax", but right from "relax" leads to
  // "versusmistake".
  const struct {
    const char* key;
    const char* to;
  } steps[] = {{"down", "versusmistake"}, {"down", "versustime"}, {"left", "zen"},
               {"up", "relax"},           {"up", "game"},         {"left", "relax"},
               {"right", "versusmistake"}};
  for (const auto& step : steps) {
    key(step.key);
    EXPECT_EQ(focused(), step.to) << step.key;
  }
  key("tab", true);
  EXPECT_EQ(focused(), "relax") << "Shift+Tab goes back along the drawing order";
}

TEST_F(MenuKeysTest, TheMouseHidesTheRingAndTheNextKeyShowsItWhereItWas) {
  open();
  tabTo("settings");
  ASSERT_TRUE(scene().focusRing()->ring().isVisible);
  engine.injectPointerMove(10, 10);
  engine.runFrame();
  EXPECT_FALSE(scene().focusRing()->ring().isVisible);
  // A hidden ring keeps its place, and the first key only brings it back. If that Tab also moved
  // it, the focus would no longer be on "settings".
  key("tab");
  EXPECT_EQ(focused(), "settings");
  EXPECT_TRUE(scene().focusRing()->ring().isVisible);
}

TEST_F(MenuKeysTest, InsideAWindowTheKeysWorkItsButtons) {
  open();
  tap("settings");
  // Compared with its own earlier value, so the test does not depend on how the switch is set by
  // default.
  const int64_t before = settings().getSetting("nosound").asNumber();
  // The first of the window's buttons is the sound switch, the close area the last.
  key("tab");
  key("enter");
  EXPECT_NE(settings().getSetting("nosound").asNumber(), before);
  EXPECT_TRUE(has("window-picture")) << "the window stays; the menu below took nothing";
  EXPECT_EQ(focused(), "") << "the main view's ring was not moved";
}

TEST_F(MenuKeysTest, PagesTurnWithPageKeysTheWheelAndTheSideArrowsLikeADrag) {
  auto& choice = openChoice(40);  // three pages
  ASSERT_EQ(choice.pages(), 3);
  const struct {
    std::function<void()> act;
    int page;
  } steps[] = {
      {[&] { key("pagedown"); }, 2},  {[&] { key("wheeldown"); }, 3},
      {[&] { key("pagedown"); }, 3},  // past the last page nothing moves
      {[&] { key("wheelup"); }, 2},   {[&] { tap("page-back"); }, 1},
      {[&] { tap("page-back"); }, 1}, {[&] { tap("page-forward"); }, 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const double from = choice.scrollView().contentX();
    const double to = -(steps[i].page - 1) * ctx.layout.width;
    steps[i].act();
    EXPECT_EQ(choice.shownPage(), steps[i].page) << "step " << i;
    wait(menu::kPageScrollMs / 2);
    if (from != to) {
      const double now = choice.scrollView().contentX();
      EXPECT_TRUE(now > std::min(from, to) && now < std::max(from, to)) << "slides, step " << i;
    }
    wait(menu::kPageScrollMs / 2 + 250);
    EXPECT_DOUBLE_EQ(choice.scrollView().contentX(), to) << i;
    EXPECT_DOUBLE_EQ(choice.highlightedBullet(steps[i].page).alpha, 1) << i;
  }
}

TEST_F(MenuKeysTest, ArrowsCrossTheRowAndCarryOnToTheNextPage) {
  auto& choice = openChoice(40);
  key("right");  // shows the ring on level 1
  EXPECT_EQ(focused(), "level-1");
  for (int i = 0; i < 4; ++i) key("right");
  EXPECT_EQ(focused(), "level-5");
  key("down");
  EXPECT_EQ(focused(), "level-10");
  // Level 10 ends the second row of page 1, whose slots are 6 to 10. The same row on page 2 holds
  // 21 to 25, so moving right enters at 21 and moving left returns to 10.
  key("right");
  EXPECT_EQ(choice.shownPage(), 2);
  EXPECT_EQ(focused(), "level-21") << "the same row, entered from the left";
  key("left");
  EXPECT_EQ(choice.shownPage(), 1);
  EXPECT_EQ(focused(), "level-10");
  key("up");
  key("enter");
  ASSERT_EQ(changes.size(), 0u) << "level 5 is locked";
  // Four moves along the first row, from level 5 to level 1, the only level open without progress.
  key("left");
  key("left");
  key("left");
  key("left");
  EXPECT_EQ(focused(), "level-1");
  key("enter");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].params["level"], 1);
}

TEST(MenuPageArrows, OnlyADesktopDrawsThem) {
  for (const auto& [platform, drawn] : std::vector<std::pair<std::string, bool>>{
           {"Linux", true}, {"Win", true}, {"Mac", true}, {"Android", false}, {"iOS", false}}) {
    MenuFixture f;
    f.ctx.services.platformName = platform;
    f.open().showLevelChoice();
    EXPECT_EQ(f.has("page-back") && f.has("page-forward"), drawn) << platform;
  }
}

}  // namespace
}  // namespace menu_test
