// SPDX-License-Identifier: GPL-3.0-or-later
// Held upright, the game asks to be turned and stands still under the
// message; turned back, it carries on where it was.
#include "app/portrait_guard.h"

#include <gtest/gtest.h>

#include "app/support/game_fixture.h"
#include "support/display_search.h"

namespace {

using brind_test::findBelow;
using brind_test::GameInstall;
using brind_test::LaunchedGame;

class PortraitGuardTest : public ::testing::Test {
 protected:
  std::unique_ptr<LaunchedGame> launch(int pixelWidth, int pixelHeight) {
    auto game = std::make_unique<LaunchedGame>(install_, pixelWidth, pixelHeight);
    game->game->start();
    return game;
  }
  static engine::DisplayObject* message(LaunchedGame& game) {
    return findBelow(game.engine.stage(), "turn-device");
  }
  static std::string scene(LaunchedGame& game) { return game.game->appState()["scene"]; }

  GameInstall install_;
};

TEST_F(PortraitGuardTest, UprightTheGameStandsStillUnderTheMessageUntilTurned) {
  auto game = launch(390, 844);
  auto& engine = game->engine;
  ASSERT_TRUE(message(*game));
  EXPECT_EQ(dynamic_cast<engine::Text*>(findBelow(engine.stage(), "turn-device-title"))->text(),
            "Поверните устройство");
  EXPECT_TRUE(engine.isSuspended());
  engine.advance(10000);  // far past the intro
  EXPECT_EQ(engine.now(), 0) << "no time passes under the message";
  EXPECT_EQ(scene(*game), "main");
  engine.injectTap(engine.content().width / 2, engine.content().height / 2);
  engine.advance(100);
  EXPECT_TRUE(message(*game)) << "a tap does not take the message away";

  engine.setWindowPixelSize(844, 390);  // turned sideways
  EXPECT_FALSE(message(*game));
  EXPECT_FALSE(engine.isSuspended());
  engine.advance(10000);
  EXPECT_EQ(scene(*game), "menu") << "the intro ran on to the menu";

  engine.setWindowPixelSize(390, 844);  // upright again, over the menu
  ASSERT_TRUE(message(*game));
  EXPECT_EQ(engine.stage().children().back().get(), message(*game)) << "over every screen";
  EXPECT_TRUE(engine.isSuspended());
  engine.resume();  // the page shown again or the window focused, still upright
  EXPECT_TRUE(engine.isSuspended()) << "the game stays still under the message";
  const double stoppedAt = engine.now();
  engine.advance(1000);
  EXPECT_EQ(engine.now(), stoppedAt);

  engine.setWindowPixelSize(844, 390);
  EXPECT_FALSE(engine.isSuspended());
  EXPECT_EQ(scene(*game), "menu");
}

TEST_F(PortraitGuardTest, TurningBackLeavesASuspensionThatWasNotItsOwn) {
  auto game = launch(1366, 768);
  auto& engine = game->engine;
  EXPECT_FALSE(message(*game));
  engine.suspend();  // the window lost its focus first
  engine.setWindowPixelSize(768, 1366);
  EXPECT_TRUE(message(*game));
  engine.setWindowPixelSize(1366, 768);
  EXPECT_FALSE(message(*game));
  EXPECT_TRUE(engine.isSuspended()) << "the focus has not come back";
}

struct UprightCase {
  int pixelWidth, pixelHeight;
  const char* lang;
};

TEST_F(PortraitGuardTest, TheMessageFitsAndReadsOnPhonesAndTabletsInBothLanguages) {
  const UprightCase cases[] = {
      {390, 844, "ru"}, {390, 844, "en"}, {768, 1024, "ru"}, {1080, 2400, "en"}, {600, 601, "ru"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight) + " " + c.lang);
    install_.device.language = c.lang;
    auto game = launch(c.pixelWidth, c.pixelHeight);
    const auto& content = game->engine.content();
    for (const char* name : {"turn-device-title", "turn-device-line"}) {
      auto* text = dynamic_cast<engine::Text*>(findBelow(game->engine.stage(), name));
      ASSERT_TRUE(text) << name;
      EXPECT_FALSE(text->text().empty());
      const auto bounds = text->contentBounds();
      EXPECT_GE(bounds.xMin, 0) << name;
      EXPECT_LE(bounds.xMax, content.width) << name;
      // At least 16 window pixels tall: readable on the phone itself.
      EXPECT_GE(text->fontSize() * content.scale, 16) << name;
    }
  }
}

}  // namespace
