// SPDX-License-Identifier: GPL-3.0-or-later
// The pause window's own controls: the sound and music switches, stored as
// the settings window stores them, and How to play over the pause window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/board_music.h"
#include "screens/board_screen.h"
#include "screens/support/screen_fixture.h"

namespace {

using screens_test::ScreenFixture;

constexpr const char* kClick = "sounds/click.mp3";

void press(ScreenFixture& f, const std::string& key) {
  f.engine.injectKey(key);
  f.engine.injectKey(key, false);
  f.engine.runFrame();
}

int musicPlaying(ScreenFixture& f) {
  const auto playing = f.audio.nowPlaying();
  return static_cast<int>(
      std::count_if(playing.begin(), playing.end(),
                    [](const std::string& file) { return file.starts_with("sounds/music"); }));
}

int frameOf(ScreenFixture& f, const std::string& name) {
  return dynamic_cast<engine::Sprite&>(*f.find(name)).sheetFrame();
}

class PauseWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    f.audio.clearRecords();
    f.open({{"level", 3}});
    f.engine.advance(200);  // the first track has started
    f.tapObject("pause-button");
    ASSERT_TRUE(f.screen().isPaused());
    f.audio.clearRecords();
  }
  ScreenFixture f;
};

TEST_F(PauseWindowTest, TheSwitchesShowTheStoredSettingsInThePlayersLanguage) {
  // English switch pictures: frame 3 on, 1 off.
  EXPECT_EQ(frameOf(f, "pause-sound-switch"), 3);
  EXPECT_EQ(frameOf(f, "pause-music-switch"), 3);
  ASSERT_NE(f.find("pause-rules-button"), nullptr);
  for (const char* name : {"pause-sound-switch", "pause-music-switch", "pause-rules-button"}) {
    SCOPED_TRACE(name);
    const auto b = f.find(name)->contentBounds();
    const auto panel = f.find("panel")->contentBounds();
    EXPECT_GE(b.xMin, panel.xMin);
    EXPECT_LE(b.xMax, panel.xMax);
    EXPECT_GE(b.yMin, f.find("line-1")->contentBounds().yMax) << "under the title";
    EXPECT_LE(b.yMax, f.find("resume-button")->contentBounds().yMin) << "above the buttons";
  }
}

TEST_F(PauseWindowTest, SwitchingSoundsOffIsSilentAndStoredSwitchingThemOnClicks) {
  f.tapObject("pause-sound-switch");
  EXPECT_EQ(f.ctx.services.settings->getSetting("nosound"), 1);
  EXPECT_EQ(f.screen().soundFlag(), 0);
  EXPECT_EQ(frameOf(f, "pause-sound-switch"), 1);
  EXPECT_EQ(f.audio.timesPlayed(kClick), 0);
  f.tapObject("pause-sound-switch");
  EXPECT_EQ(f.ctx.services.settings->getSetting("nosound"), 0);
  EXPECT_EQ(f.audio.timesPlayed(kClick), 1);
}

// The music stops at once; switched on, a track starts once the board plays on.
TEST_F(PauseWindowTest, TheMusicSwitchStopsTheMusicAndStartsItAgainAfterResume) {
  ASSERT_EQ(musicPlaying(f), 0) << "the records were cleared";
  f.tapObject("pause-music-switch");
  EXPECT_EQ(f.ctx.services.settings->getSetting("nomusic"), 1);
  EXPECT_FALSE(f.screen().musicOn());
  EXPECT_EQ(f.screen().music()->currentTrack(), 0);
  f.tapObject("pause-music-switch");
  EXPECT_EQ(f.ctx.services.settings->getSetting("nomusic"), 0);
  f.tapObject("resume-button");
  f.engine.advance(200);
  EXPECT_EQ(musicPlaying(f), 1);
  EXPECT_NE(f.screen().music()->currentTrack(), 0);
}

// Escape closes the topmost window only: the rules first, then the pause.
TEST_F(PauseWindowTest, HowToPlayOpensTheRulesOverThePauseWindowAndEscapeClosesThemFirst) {
  f.tapObject("pause-rules-button");
  ASSERT_NE(f.find("rules-window"), nullptr);
  EXPECT_EQ(f.audio.timesPlayed(kClick), 1);
  press(f, "escape");
  EXPECT_EQ(f.find("rules-window"), nullptr);
  EXPECT_TRUE(f.screen().isPaused());
  press(f, "escape");
  EXPECT_FALSE(f.screen().isPaused());
}

TEST_F(PauseWindowTest, TheKeysReachTheSwitchesAndHowToPlayAfterTheButtons) {
  press(f, "tab");  // shows the ring on Resume
  press(f, "tab");  // Menu
  press(f, "tab");  // the sound switch
  press(f, "enter");
  EXPECT_EQ(f.ctx.services.settings->getSetting("nosound"), 1);
  press(f, "tab");
  press(f, "tab");
  press(f, "enter");
  EXPECT_NE(f.find("rules-window"), nullptr);
}

}  // namespace
