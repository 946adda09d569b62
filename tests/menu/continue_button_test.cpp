// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu offers CONTINUE while a board the player quit in the middle
// is kept, and it leads back to that board's scene with its record.
#include <gtest/gtest.h>

#include <string>

#include "app/saved_game.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

using nlohmann::json;

TEST(ContinueButton, ShownOnlyForAKeptBoardOfABoardScene) {
  const struct {
    const char* label;
    const char* scene;  // nullptr: nothing kept
    bool shown;
  } cases[] = {
      {"nothing kept", nullptr, false},
      {"a campaign board", "game", true},
      {"a zen board", "zen", true},
      {"a clock duel", "versustime", true},
      {"a scene that is no board", "menu", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MenuFixture f;
    if (c.scene) app::storeSavedGame(f.ctx, {c.scene, {{"level", 3}}});
    f.open();
    EXPECT_EQ(f.has("continue-game"), c.shown);
    const double settingsBelow = f.get("settings").y - f.ctx.layout.center_y;
    EXPECT_DOUBLE_EQ(settingsBelow, c.shown ? 190 : 98) << "SETTINGS makes room";
    if (!c.shown) continue;
    EXPECT_DOUBLE_EQ(f.get("continue-game").y, f.ctx.layout.center_y + 98);
    EXPECT_EQ(dynamic_cast<engine::Text&>(f.get("continue-game-label")).text(), "CONTINUE");
  }
}

TEST(ContinueButton, LeadsToTheKeptBoardWithItsRecord) {
  MenuFixture f;
  const json record = {{"current_screen", 4}, {"resume", {{"seconds", 12}}}};
  app::storeSavedGame(f.ctx, {"relax", record});
  f.open();
  f.tap("continue-game");
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "relax");
  EXPECT_EQ(f.changes[0].params, record);
  EXPECT_FALSE(f.scene().isMusicPlaying()) << "the menu is left as for any game";
}

TEST(ContinueButton, GoneOnceTheKeptBoardIsForgotten) {
  MenuFixture f;
  app::storeSavedGame(f.ctx, {"game", {{"level", 3}}});
  app::forgetSavedGame(f.ctx);
  f.open();
  EXPECT_FALSE(f.has("continue-game"));
}

}  // namespace
}  // namespace menu_test
