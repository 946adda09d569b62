// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/settings_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/global_operations.h"
#include "app/integrity_hash.h"
#include "boards/sprite_sheets.h"
#include "boards/support/failing_disk.h"
#include "menu/support/menu_fixture.h"
#include "tinkerloom/display_extensions.h"

namespace menu_test {
namespace {

constexpr const char* kClick = "sounds/click.mp3";

class SettingsWindowTest : public ::testing::Test, public MenuFixture {
 protected:
  SettingsWindowTest() { hooks.showSettings = menu::showSettings; }

  // The menu with the settings window open, the records of its opening cleared.
  menu::MenuScene& openSettings() {
    auto& scene = open();
    tap("settings");
    // Without this the tap on "settings" would leave every later click count one too high.
    audio.plays.clear();
    return scene;
  }
  engine::Sprite& sprite(const std::string& name) {
    return dynamic_cast<engine::Sprite&>(get(name));
  }
  int clicks() const { return audio.timesPlayed(kClick); }
  // Recorded sounds never end by themselves, so the clicks are still "playing".
  long musicPlaying() const {
    // Counts entries rather than asking yes or no, so music started twice over would show as 2.
    const auto playing = audio.nowPlaying();
    return std::count(playing.begin(), playing.end(), menu::kMenuMusic);
  }
  int64_t stored(const std::string& key) { return settings().getSetting(key).asNumber(); }
  // Unlike stored(), this reads through the hash check, so a style saved with a wrong hash would
  // not come back as itself.
  int64_t storedStyle() { return app::readStyle(settings(), board.hashes()); }
  // Each window brings one overlay, so counting overlays counts windows; the comparison adds 0 or
  // 1 for each child.
  int windowsOpen() {
    int count = 0;
    for (const auto& child : scene().guiLayer().children())
      count += child->name == "window-overlay";
    return count;
  }
};

TEST_F(SettingsWindowTest, OpeningDrawsTheFrameTheTextsTheSwitchesAndTheGrid) {
  auto& scene = open();
  tap("settings");
  EXPECT_EQ(clicks(), 1) << "opening clicks";
  const double cx = ctx.layout.center_x, cy = ctx.layout.center_y;
  struct Case {
    const char* name;
    double x, y, w, h;
  };
  const std::vector<Case> cases = {
      {"window-overlay", cx, cy, ctx.layout.width, ctx.layout.height},
      {"window-picture", cx, cy, 726, 648},
      {"close-area", cx + 307, cy - 285, 100, 100},
      {"sound-switch", cx - 95, cy - 200, 157, 67},
      {"music-switch", cx + 235, cy - 200, 157, 67},
      {"language-ru", cx - 20, cy - 146, 150, 36},
      {"language-en", cx + 150, cy - 146, 150, 36},
      {"bg-grid", cx, cy + 90, 597, 347},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& object = get(c.name);
    EXPECT_EQ(object.parent(), &scene.guiLayer());
    EXPECT_DOUBLE_EQ(object.x, c.x);
    EXPECT_DOUBLE_EQ(object.y, c.y);
    EXPECT_DOUBLE_EQ(object.width(), c.w);
    EXPECT_DOUBLE_EQ(object.height(), c.h);
  }
  const auto& gui = scene.guiLayer().children();
  EXPECT_EQ(gui.front()->name, "window-overlay") << "the overlay lies under everything";
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("window-overlay")).file(), "images/overlay.png");
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("window-picture")).file(),
            ctx.layout.image("settings-window"));
  auto& grid = dynamic_cast<engine::Image&>(get("bg-grid"));
  EXPECT_EQ(grid.file(), ctx.layout.image("settings-bg-var", ".jpg"));
  ASSERT_TRUE(grid.mask.has_value());
  EXPECT_EQ(grid.mask->file, "images/settings-bg-var-mask.png");
  EXPECT_EQ(get("close-area").alpha, 0) << "the close area is invisible";

  struct TextCase {
    const char* name;
    const char* text;
    double size, y;
  };
  for (const TextCase t : {TextCase{"game_pref", "SETTINGS", 46, cy - 270},
                           TextCase{"bg_choose", "Background select", 34, cy - 112},
                           TextCase{"game_sounds", "Sounds", 36, cy - 200},
                           TextCase{"game_music", "Music", 36, cy - 200},
                           TextCase{"language", "Language", 30, cy - 146}}) {
    SCOPED_TRACE(t.name);
    auto& text = dynamic_cast<engine::Text&>(get(t.name));
    EXPECT_EQ(text.text(), t.text);
    EXPECT_EQ(text.font(), ctx.layout.fonts.neucha);
    EXPECT_DOUBLE_EQ(text.fontSize(), t.size);
    EXPECT_DOUBLE_EQ(text.y, t.y);
  }
  EXPECT_DOUBLE_EQ(get("game_pref").x, cx);
  // The two labels are placed by their left ends.
  EXPECT_NEAR(get("game_sounds").contentBounds().xMin, cx - 315, 1e-9);
  EXPECT_NEAR(get("game_music").contentBounds().xMin, cx + 25, 1e-9);
  EXPECT_NEAR(get("language").contentBounds().xMin, cx - 315, 1e-9);
}

// Each language is named in its own words; the one spoken is marked.
TEST_F(SettingsWindowTest, TheLanguageLineNamesBothLanguagesAndMarksTheOneSpoken) {
  openSettings();
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("language-ru-label")).text(), "Русский");
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("language-en-label")).text(), "English");
  EXPECT_EQ(get("language-en").fields["chosen"], true);
  EXPECT_EQ(get("language-ru").fields["chosen"], false);
  EXPECT_NE(get("language-en").fill, get("language-ru").fill)
      << "the choice shows by more than a field";
}

// The player sees the new language at once, in the window and in the menu
// beneath it; the choice is stored for the next start, and choosing the
// language already spoken changes nothing but the click.
TEST_F(SettingsWindowTest, ChoosingALanguageRedrawsTheWindowAndTheMenuInItAtOnceAndStoresIt) {
  auto& scene = openSettings();
  tap("language-ru");
  EXPECT_EQ(ctx.services.lang, "ru");
  EXPECT_EQ(settings().getSetting(app::kLanguageSetting), "ru");
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(windowsOpen(), 1) << "the window stays open, drawn once";
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("game_pref")).text(), "НАСТРОЙКИ");
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("game_sounds")).text(), "Звуки");
  EXPECT_EQ(sprite("sound-switch").sheetFrame(), 4) << "the Russian switch picture";
  EXPECT_EQ(get("language-ru").fields["chosen"], true);
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("start-game-label")).text(), "НАЧАТЬ ИГРУ");
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("menu-logo")).file(), ctx.layout.image("logo-ru"));
  EXPECT_EQ(notificationOffers, 0) << "the menu drawn again offers nothing new";

  tap("language-ru");
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(windowsOpen(), 1);
  tap("close-area");
  EXPECT_EQ(scene.guiLayer().numChildren(), 0u);
  tap("start-game");
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("relax-label")).text(), "Релакс");
}

TEST_F(SettingsWindowTest, WhileOpenNothingBeneathTheWindowTakesATouch) {
  openSettings();
  // Both taps aim at buttons of the menu below. A leak would either replace the main view, play a
  // click or add a second overlay, and each of these is checked.
  tap("start-game");
  tap("info");
  EXPECT_TRUE(has("start-game")) << "the main view is still shown, not the game-type choice";
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(windowsOpen(), 1);
}

TEST_F(SettingsWindowTest, TheCloseAreaClicksAndEmptiesTheWindowLayer) {
  auto& scene = openSettings();
  tap("close-area");
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(scene.guiLayer().numChildren(), 0u);
  // An empty layer alone would not prove that touches reach the menu again, so a button is tapped
  // and the main view has to give way.
  tap("start-game");
  EXPECT_FALSE(has("start-game")) << "the menu's buttons answer again";
}

TEST_F(SettingsWindowTest, EveryThumbnailAreaStandsForItsStyleRowByRow) {
  auto& scene = openSettings();
  const double cx = ctx.layout.center_x, cy = ctx.layout.center_y;
  for (int64_t style = 1; style <= 15; ++style) {
    SCOPED_TRACE(style);
    const double x = cx - 240 + 120 * static_cast<double>((style - 1) % 5);
    const double y = cy - 30 + 120 * static_cast<double>((style - 1) / 5);
    auto& area = get("bg-area-" + std::to_string(style));
    EXPECT_DOUBLE_EQ(area.x, x);
    EXPECT_DOUBLE_EQ(area.y, y);
    EXPECT_DOUBLE_EQ(area.width(), 115);

    tap("bg-area-" + std::to_string(style));
    EXPECT_EQ(storedStyle(), style) << "stored with a hash that verifies";
    EXPECT_EQ(scene.current_style(), style);
    EXPECT_DOUBLE_EQ(get("check-mark").x, x + 45);
    EXPECT_DOUBLE_EQ(get("check-mark").y, y - 45);
  }
  EXPECT_EQ(clicks(), 0) << "choosing a background is silent";
  EXPECT_EQ(windowsOpen(), 1) << "and the window stays open";
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("background")).file(), ctx.layout.image("bg1", ".jpg"))
      << "the menu keeps its own background";
}

TEST_F(SettingsWindowTest, TheCheckMarkStartsOnTheStoredStyleAndOnStyleOneWhenItsHashFails) {
  struct Case {
    int64_t style;
    bool goodHash;
    int64_t marked;
  };
  // Style 9 appears with a good and a bad hash, so only the hash can explain why the mark falls
  // back to style 1.
  for (const Case c : {Case{9, true, 9}, Case{9, false, 1}, Case{15, true, 15}}) {
    SCOPED_TRACE(c.style);
    // Written before openSettings(), because the mark's first place is decided when the window
    // opens.
    settings().setHashed("current_style", c.style,
                         c.goodHash ? board.hashes().styleHash(c.style) : "0badc0de");
    openSettings();
    const auto centre = menu::styleAreaCentre(scene(), c.marked);
    EXPECT_DOUBLE_EQ(get("check-mark").x, centre.x + 45);
    EXPECT_DOUBLE_EQ(get("check-mark").y, centre.y - 45);
  }
}

TEST_F(SettingsWindowTest, TouchingTheChosenStyleAgainKeepsItAndItsMark) {
  app::writeStyle(settings(), board.hashes(), 4);
  openSettings();
  const double markX = get("check-mark").x, markY = get("check-mark").y;
  tap("bg-area-4");
  EXPECT_EQ(storedStyle(), 4);
  // The style was already stored before the tap, so a count of 1 shows that choosing it again adds
  // no second row.
  EXPECT_EQ(settings().rowCount("current_style"), 1);
  EXPECT_DOUBLE_EQ(get("check-mark").x, markX);
  EXPECT_DOUBLE_EQ(get("check-mark").y, markY);
}

TEST_F(SettingsWindowTest, SwitchingSoundsOffIsSilentAndSilencesTheMenuSwitchingThemOnClicks) {
  auto& scene = openSettings();
  // The click has to obey the flag as it is after the change: judged by the old flag, switching
  // off would click and switching on would be silent.
  tap("sound-switch");
  EXPECT_EQ(stored("nosound"), 1);
  EXPECT_EQ(scene.soundFlag(), 0);
  EXPECT_EQ(sprite("sound-switch").sequence(), "off-en");
  EXPECT_EQ(clicks(), 0) << "switching off is silent";

  tap("music-switch");
  tap("close-area");
  // Goes to the game-type choice and back, since the "settings" button has to be on show again for
  // the second half.
  tap("start-game");
  tap("menu-button");
  EXPECT_EQ(clicks(), 0) << "the music switch, the close area and the menu buttons are silent too";

  tap("settings");
  tap("sound-switch");
  EXPECT_EQ(stored("nosound"), 0);
  EXPECT_EQ(scene.soundFlag(), 1);
  EXPECT_EQ(sprite("sound-switch").sequence(), "on-en");
  // Nothing has been cleared since openSettings(), so this single click also proves that reopening
  // the window with sounds off was silent.
  EXPECT_EQ(clicks(), 1) << "switching on clicks";
  EXPECT_EQ(settings().rowCount("nosound"), 1) << "the existing row is updated";
}

TEST_F(SettingsWindowTest, TheMusicSwitchStopsAndRestartsTheMenuMusicAtOnce) {
  auto& scene = openSettings();
  ASSERT_TRUE(scene.isMusicPlaying());
  tap("music-switch");
  EXPECT_EQ(stored("nomusic"), 1);
  EXPECT_EQ(scene.musicFlag(), 0);
  EXPECT_EQ(sprite("music-switch").sequence(), "off-en");
  EXPECT_EQ(musicPlaying(), 0) << "the music stops at once";
  EXPECT_EQ(clicks(), 1) << "the music switch clicks with the sound flag";

  // Forgets the earlier plays, so that the count below covers only the restart.
  audio.plays.clear();
  tap("music-switch");
  EXPECT_EQ(stored("nomusic"), 0);
  EXPECT_EQ(sprite("music-switch").sequence(), "on-en");
  // Exactly one start is required; without it the loop below could find no menu music and pass
  // unchecked.
  ASSERT_EQ(audio.timesPlayed(menu::kMenuMusic), 1);
  for (const auto& play : audio.plays) {
    if (play.file == menu::kMenuMusic) {
      EXPECT_EQ(play.loops, -1) << "looping without end";
    }
  }
  tap("close-area");
  EXPECT_EQ(musicPlaying(), 1) << "it keeps playing once the window is closed";
  EXPECT_EQ(settings().rowCount("nomusic"), 1);
}

TEST_F(SettingsWindowTest, ChoicesSurviveANewMenu) {
  openSettings();
  tap("sound-switch");
  tap("music-switch");
  tap("bg-area-12");
  // Builds a second menu over the same store, so the flags, switches and mark can only have come
  // from the stored rows.
  auto& again = openSettings();
  EXPECT_EQ(again.soundFlag(), 0);
  EXPECT_EQ(again.musicFlag(), 0);
  EXPECT_FALSE(again.isMusicPlaying());
  EXPECT_EQ(sprite("sound-switch").sequence(), "off-en");
  EXPECT_EQ(sprite("music-switch").sequence(), "off-en");
  const auto centre = menu::styleAreaCentre(again, 12);
  EXPECT_DOUBLE_EQ(get("check-mark").x, centre.x + 45);
}

TEST_F(SettingsWindowTest, SwitchPicturesFollowTheStateAndTheLanguage) {
  struct Case {
    const char* lang;
    int frameOn, frameOff;
  };
  std::map<std::string, app::l10n::Localization> speakers;
  for (const Case c : {Case{"en", 3, 1}, Case{"ru", 4, 2}}) {
    SCOPED_TRACE(c.lang);
    app::l10n::Localization& speaker = speakers[c.lang];
    speaker.configure(c.lang, "US");
    ctx.services.localization = &speaker;
    ctx.services.translation = &speaker.init();
    settings().setSetting("nosound", 0);
    settings().setSetting("nomusic", 1);
    openSettings();
    EXPECT_EQ(sprite("sound-switch").sheetFrame(), c.frameOn);
    EXPECT_EQ(sprite("music-switch").sheetFrame(), c.frameOff);
    tap("sound-switch");
    tap("music-switch");
    EXPECT_EQ(sprite("sound-switch").sheetFrame(), c.frameOff);
    EXPECT_EQ(sprite("music-switch").sheetFrame(), c.frameOn);
  }
}

// The disk is made before the menu's store, so that the store writes through it.
struct OnAFailingDisk {
  boards_test::FailingDisk disk;
};

// Bases are built from left to right and destroyed in reverse, so the disk exists before
// MenuFixture and outlives it. As a member of this class it would be built too late.
class SettingsOnAFullDiskTest : public ::testing::Test, public OnAFailingDisk, public MenuFixture {
 protected:
  SettingsOnAFullDiskTest() { hooks.showSettings = menu::showSettings; }
};

TEST_F(SettingsOnAFullDiskTest, TheSoundSwitchStillSwitchesAndIsStoredOnceThereIsRoom) {
  auto& scene = open();
  tap("settings");
  // Set only after the window is open, so that the failure meets the switch's own write and not
  // the menu's start.
  disk.failWrites(SQLITE_FULL);
  tap("sound-switch");
  EXPECT_EQ(scene.soundFlag(), 0);
  EXPECT_EQ(dynamic_cast<engine::Sprite&>(get("sound-switch")).sequence(), "off-en");
  // The new value is readable although it could not be written; allWritten() is what tells that
  // something is still waiting.
  EXPECT_EQ(settings().getSetting("nosound"), 1);
  EXPECT_FALSE(settings().allWritten());
  // Two more taps go to 0 and back to 1 while writes still fail, so the latest choice must win
  // over the one already waiting.
  tap("sound-switch");
  tap("sound-switch");
  EXPECT_EQ(settings().getSetting("nosound"), 1);

  disk.heal();
  // The sound switch is not touched again: this next write after the disk recovers has to carry
  // the waiting "nosound" along with "nomusic".
  tap("music-switch");
  EXPECT_TRUE(settings().allWritten());
  const std::filesystem::path file = sqlite3_db_filename(settings().db_storage(), "main");
  // A second store opened on the same directory has none of the first one's memory, so the values
  // it returns must have reached the file. The directory is taken from the path SQLite reports for
  // the open database.
  const auto fromFile = app::SettingsStore::open(file.parent_path(), 1700000000);
  EXPECT_EQ(fromFile.getSetting("nosound"), 1);
  EXPECT_EQ(fromFile.getSetting("nomusic"), 1);
}

}  // namespace
}  // namespace menu_test
