// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/global_operations.h"
#include "app/integrity_hash.h"
#include "menu/support/menu_fixture.h"
#include "tinkerloom/display_extensions.h"

namespace menu_test {
namespace {

using menu::kMenuMusic;

class MenuTest : public ::testing::Test, public MenuFixture {
 protected:
  int ratedRows() { return settings().rowCount("rated"); }
  double W() const { return ctx.layout.width; }
  double H() const { return ctx.layout.height; }
  app::l10n::Localization russian_;
};

TEST_F(MenuTest, TheSceneHoldsItsLayersBottomToTopAndAlwaysShowsTheFirstBackground) {
  app::writeStyle(settings(), board.hashes(), 7);
  auto& scene = open();
  const auto& layers = scene.root()->children();
  ASSERT_GE(layers.size(), 4u);
  EXPECT_EQ(layers[0].get(), &scene.bgLayer());
  EXPECT_EQ(layers[1].get(), &scene.decorationsLayer());
  EXPECT_EQ(layers[2].get(), &scene.viewLayer());
  EXPECT_EQ(layers[3].get(), &scene.guiLayer());
  EXPECT_EQ(scene.current_style(), 7) << "the stored style is read all the same";

  auto& background = dynamic_cast<engine::Image&>(get("background"));
  EXPECT_EQ(background.file(), ctx.layout.image("bg1", ".jpg"));
  EXPECT_EQ(background.parent(), &scene.bgLayer());
  EXPECT_NEAR(background.width(), 1.7779947916666667 * H(), 1e-9);
  EXPECT_DOUBLE_EQ(background.height(), H());
  EXPECT_DOUBLE_EQ(background.x, ctx.layout.center_x);

  auto& logo = get("small-logo");
  EXPECT_EQ(logo.blendMode, engine::BlendMode::Add);
  EXPECT_DOUBLE_EQ(logo.x, ctx.layout.center_x + 185);
  EXPECT_DOUBLE_EQ(logo.y, H() - 112);
}

TEST_F(MenuTest, TheMainViewPlacesEveryElementWhereItBelongs) {
  open();
  struct Case {
    const char* name;
    std::string file;
    double x, y, w, h;
    engine::BlendMode blend;
  };
  const double cx = ctx.layout.center_x, cy = ctx.layout.center_y;
  const std::vector<Case> cases = {
      {"menu-logo", ctx.layout.image("logo-en"), cx, cy - 217, 901, 252, engine::BlendMode::Normal},
      {"start-game", ctx.layout.image("startgame-stroke"), cx, cy - 9, 372, 108,
       engine::BlendMode::Multiply},
      {"settings", ctx.layout.image("settings-stroke"), cx, cy + 98, 270, 87,
       engine::BlendMode::Multiply},
      {"info", ctx.layout.image("info"), 70, H() - 60, 82, 82, engine::BlendMode::Multiply},
      {"leaderboard", ctx.layout.image("rating"), W() - 70, H() - 60, 86, 84,
       engine::BlendMode::Multiply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& image = dynamic_cast<engine::Image&>(get(c.name));
    EXPECT_EQ(image.file(), c.file);
    EXPECT_DOUBLE_EQ(image.x, c.x);
    EXPECT_DOUBLE_EQ(image.y, c.y);
    EXPECT_DOUBLE_EQ(image.width(), c.w);
    EXPECT_DOUBLE_EQ(image.height(), c.h);
    EXPECT_EQ(image.blendMode, c.blend);
  }
  auto& motto = dynamic_cast<engine::Text&>(get("motto"));
  EXPECT_EQ(motto.text(), ctx.services.text("slogan"));
  EXPECT_DOUBLE_EQ(motto.y, cy - 103);
  auto& label = dynamic_cast<engine::Text&>(get("start-game-label"));
  EXPECT_EQ(label.text(), "START GAME");
  EXPECT_DOUBLE_EQ(label.fontSize(), 52);
  EXPECT_DOUBLE_EQ(label.y, cy - 10) << "a label sits one unit above its button's centre";
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("settings-label")).text(), "SETTINGS");
}

TEST_F(MenuTest, TheRussianMenuShowsTheRussianLogo) {
  russian_.configure("ru", "RU");
  ctx.services.localization = &russian_;  // the menu takes its texts from it as it opens
  open();
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("menu-logo")).file(), ctx.layout.image("logo-ru"));
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("start-game-label")).text(), "НАЧАТЬ ИГРУ");
}

// The hook supplies a plain rectangle of 160 by 164, so the test looks at the placing alone. With
// the anchor at the top and y at 0 the whole button is on screen; a centred anchor would leave 82
// units of it above the edge.
TEST_F(MenuTest, ThePromoCodeButtonHangsFromTheTopEdgeAtAnAdaptivePlace) {
  hooks.promoCodeButton = [](menu::MenuScene&) {
    return std::static_pointer_cast<engine::DisplayObject>(
        std::make_shared<engine::Rect>(160, 164));
  };
  open();
  auto& promo = get("promo-code");
  EXPECT_DOUBLE_EQ(promo.anchorY, 0);
  EXPECT_DOUBLE_EQ(promo.y, 0);
  // The expected value comes from the same helper the game has, so this pins the two positions
  // handed to it and not the helper's formula.
  EXPECT_DOUBLE_EQ(promo.x, app::calculateAdaptivePosition(ctx, W() - 98, W() - 240));
  EXPECT_DOUBLE_EQ(promo.contentBounds().yMin, 0);
}

TEST_F(MenuTest, MenuMusicLoopsAtHalfVolumeUnlessSwitchedOff) {
  open();
  EXPECT_TRUE(audio.ambient);
  EXPECT_DOUBLE_EQ(audio.overall, 0.5);
  ASSERT_EQ(audio.timesPlayed(kMenuMusic), 1);
  EXPECT_EQ(audio.plays.back().loops, -1) << "looping without end";

  // The records still hold the first opening's music, which would make the count below 1 instead
  // of 0.
  audio.clearRecords();
  settings().setSetting("nomusic", 1);
  auto& silent = open();
  EXPECT_EQ(audio.timesPlayed(kMenuMusic), 0);
  // The volume is set even when no music starts, so that music switched on later in the same scene
  // is not louder than usual.
  EXPECT_DOUBLE_EQ(audio.overall, 0.5);
  silent.setMusic(true);  // the settings window switches it on: it starts at once
  EXPECT_EQ(audio.nowPlaying(), std::vector<std::string>{kMenuMusic});
  silent.setMusic(false);
  EXPECT_TRUE(audio.nowPlaying().empty());
}

// The flag is the reverse of the setting: nosound 1 gives 0. The menu is opened a second time
// after the setting is written.
TEST_F(MenuTest, SoundFlagFollowsNosound) {
  EXPECT_EQ(open().soundFlag(), 1);
  settings().setSetting("nosound", 1);
  auto& scene = open();
  EXPECT_EQ(scene.soundFlag(), 0);
  audio.clearRecords();
  tap("start-game");
  EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 0) << "no click with sounds off";
}

// Two conditions have to meet: at least two games played, and no stored answer of 1. A stored 0
// counts as unanswered, so nine games with rated 0 still bring the prompt.
TEST_F(MenuTest, TheRatePromptIsDueAfterTwoGamesUntilAnswered) {
  struct Case {
    int playedGames;
    int ratedValue;  // -1: no row
    bool prompt;
  };
  // The cases share one settings store and nothing deletes the rated row, so those that need no
  // row must come before the first that writes one. A new case with -1 belongs in front of {9, 0,
  // true}.
  for (const Case c : {Case{0, -1, false}, Case{1, -1, false}, Case{2, -1, true}, Case{9, -1, true},
                       Case{9, 0, true}, Case{9, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.playedGames << " games, rated " << c.ratedValue);
    settings().setSetting("played_games", c.playedGames);
    if (c.ratedValue >= 0) settings().setSetting("rated", c.ratedValue);
    auto& scene = open();
    EXPECT_EQ(scene.rate_layer() != nullptr, c.prompt);
    EXPECT_EQ(has("rate-window"), c.prompt);
  }
}

// The buttons of the main view are still there beneath the prompt, so they can be found and aimed
// at. The touch has to end at the overlay, or start-game would replace the view with the game-type
// choice.
TEST_F(MenuTest, TheRatePromptSwallowsEveryTouchBeneathIt) {
  settings().setSetting("played_games", 2);
  open();
  ASSERT_TRUE(has("rate_please"));
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("rate_please")).text(), "Please rate our game");
  tap("settings");  // lies under the overlay
  tap("start-game");
  EXPECT_TRUE(has("start-game")) << "the main view is still there";
  EXPECT_FALSE(has("choose_game_type"));
}

TEST_F(MenuTest, EitherAnswerIsStoredAndFinalButOnlyRateOpensTheStore) {
  struct Case {
    const char* answer;
    const char* platform;
    bool storeOpens;
    std::vector<std::string> urls;
    std::string rateUrl;  // the service setting
  };
  const std::string review = "https://reviews.brindlewick.invalid/rate";
  const std::vector<Case> cases = {
      {"thanksNo", "iOS", true, {}, ""},
      {"rateGame", "iOS", true, {menu::MenuScene::kAppStoreReviewPage}, ""},
      {"rateGame", "Android", true, {menu::MenuScene::kAndroidStorePage}, ""},
      {"rateGame", "Android", false, {menu::MenuScene::kAndroidStorePage}, ""},
      // A desktop has no store page: RATE only answers, unless a review
      // address is set, which then wins everywhere.
      {"rateGame", "Linux", true, {}, ""},
      {"rateGame", "Win", true, {}, ""},
      {"rateGame", "Linux", true, {review}, review},
      {"rateGame", "Android", true, {review}, review},
      {"thanksNo", "Mac", true, {}, review},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " on " + c.platform + " with \"" + c.rateUrl + "\"");
    MenuFixture f;
    f.ctx.services.platformName = c.platform;
    f.ctx.services.rateUrl = c.rateUrl;
    f.ui.opens = c.storeOpens;
    f.settings().setSetting("played_games", 3);
    f.open();
    f.audio.clearRecords();
    f.tap(c.answer);
    EXPECT_EQ(f.ui.urls, c.urls);
    EXPECT_EQ(f.audio.timesPlayed("sounds/click.mp3"), 1);
    EXPECT_FALSE(f.has("rate-window"));
    EXPECT_EQ(f.scene().rate_layer(), nullptr);
    EXPECT_EQ(f.settings().getSetting("rated"), 1);
    f.tap("start-game");  // the prompt no longer blocks the menu
    EXPECT_TRUE(f.has("choose_game_type"));
    f.open();
    EXPECT_FALSE(f.has("rate-window")) << "never shown again";
  }
}

TEST_F(MenuTest, TheLastRatedRowIsTheOneThatCounts) {
  settings().setSetting("played_games", 3);
  settings().setSetting("rated", 1);
  // Written with plain SQL to be sure of a second row under the same name. The rows now read 1,
  // then 0, and the later 0 brings the prompt although an earlier row says it was answered.
  sqlite3_exec(settings().db_storage(), "INSERT INTO settings (var, int) VALUES ('rated', 0)",
               nullptr, nullptr, nullptr);
  EXPECT_TRUE(open().rate_layer() != nullptr);
  tap("thanksNo");
  // Three rows: the 1 and the 0 written above, and the answer's own 1, which is now the last and
  // so ends the prompt.
  EXPECT_EQ(ratedRows(), 3) << "the answer is a row of its own";
  EXPECT_EQ(open().rate_layer(), nullptr);
}

// The setting changes between two openings, so the single entry at the end can only come from the
// second one.
TEST_F(MenuTest, AnInterstitialIsAskedForOnlyAfterAGameOfThisLaunch) {
  open();
  EXPECT_TRUE(advertisements.empty()) << "the first menu of a launch";
  settings().setSetting("session_game_played", 1);
  open();
  EXPECT_EQ(advertisements, std::vector<int>{420});
}

// The way out to the game-type choice and back is walked twice. The first round shows that
// returning to the main view offers nothing by itself; the second shows one offer at opening and
// another on the return.
TEST_F(MenuTest, TheNotificationPopupIsOfferedAtEveryMainViewOnceAGameWasPlayed) {
  open();
  tap("start-game");
  tap("menu-button");
  EXPECT_EQ(notificationOffers, 0) << "first launch: nothing played yet";

  settings().setSetting("played_games", 1);
  open();
  EXPECT_EQ(notificationOffers, 1);
  tap("start-game");
  tap("menu-button");
  EXPECT_EQ(notificationOffers, 2) << "again on coming back from the game-type choice";
  EXPECT_TRUE(has("start-game"));
}

TEST_F(MenuTest, TheWindowsOpenThroughTheirHooksAndClosingEmptiesTheWindowLayer) {
  std::vector<std::string> opened;
  // Only this hook draws something, a small rectangle in the window layer. The other two just note
  // their call, so the layer holds exactly one child until closeWindows() empties it.
  hooks.showSettings = [&](menu::MenuScene& scene) {
    opened.push_back("settings");
    tinkerloom::newRect(&scene.guiLayer(), 0, 0, 10, 10);
  };
  hooks.showAbout = [&](menu::MenuScene&) { opened.push_back("about"); };
  hooks.showRecords = [&](menu::MenuScene&) { opened.push_back("records"); };
  auto& scene = open();
  tap("settings");
  tap("info");
  tap("leaderboard");
  EXPECT_EQ(opened, (std::vector<std::string>{"settings", "about", "records"}));
  EXPECT_EQ(scene.guiLayer().numChildren(), 1u);
  scene.closeWindows();
  EXPECT_EQ(scene.guiLayer().numChildren(), 0u);
  EXPECT_TRUE(has("start-game")) << "the main view beneath is unchanged";
}

TEST_F(MenuTest, ProgressIsTakenOnlyWithItsHash) {
  struct Case {
    int64_t stored;
    bool goodHash;
    int64_t progress;
  };
  for (const Case c : {Case{12, true, 12}, Case{12, false, 0}, Case{0, true, 0}}) {
    SCOPED_TRACE(c.stored);
    // The bad hash is a well-formed one made for the next value: 12 stored with the hash of 13 has
    // to read as progress 0. This proves that the hash is compared with the value and not merely
    // checked for being there.
    const std::string hash = board.hashes().levelHash(c.goodHash ? c.stored : c.stored + 1);
    settings().setHashed("current_level", c.stored, hash);
    EXPECT_EQ(open().current_level(), c.progress);
  }
}

// Style 4 carries the hash of style 5. The fallback here is 1, while unproven progress falls back
// to 0.
TEST_F(MenuTest, AStyleWithABadHashCountsAsTheFirst) {
  settings().setHashed("current_style", 4, board.hashes().styleHash(5));
  EXPECT_EQ(open().current_style(), 1);
}

TEST_F(MenuTest, FlowersFallEverySecondIntoTheirLayer) {
  app::writeStyle(settings(), board.hashes(), 3);
  auto& scene = open();
  wait(900);
  EXPECT_EQ(scene.decorationsLayer().numChildren(), 0u);
  wait(2200);
  ASSERT_EQ(scene.decorationsLayer().numChildren(), 3u);
  for (const auto& flower : scene.decorationsLayer().children()) {
    EXPECT_EQ(dynamic_cast<engine::Image&>(*flower).file(), "images/flower1.png");
  }
}

TEST_F(MenuTest, StartGameClicksAndShowsTheGameTypeChoice) {
  auto& scene = open();
  audio.clearRecords();
  tap("start-game");
  EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 1);
  EXPECT_FALSE(has("start-game"));
  EXPECT_EQ(dynamic_cast<engine::Text&>(get("choose_game_type")).text(), "Choose game");
  EXPECT_DOUBLE_EQ(scene.viewLayer().alpha, 0) << "the view fades in";
  wait(320);
  EXPECT_DOUBLE_EQ(scene.viewLayer().alpha, 1);
}

TEST_F(MenuTest, EveryModeButtonSitsInItsPlaceWithItsLabelAndTheLineThatExplainsIt) {
  open();
  tap("start-game");
  struct Case {
    const char* scene;
    const char* picture;
    double dx, dy, w, h;
    const char* label;
    double size, labelDx, labelDy;
    const char* line;
    double lineBelow;
  };
  const std::vector<Case> cases = {
      {"game", "startgame-stroke", 0, -150, 372, 108, "Campaign", 52, 0, -1,
       "45 levels against the clock and a limit of wrong pairs", 72},
      {"relax", "settings-stroke", -210, -18, 270, 87, "Relax", 40, 0, -1,
       "No clock: quick pairs score more", 60},
      {"versusmistake", "premium-stroke", 155, 2, 339, 91, "2 players: mistake", 35, 7, 2,
       "Two players in turn, until a wrong pair", 62},
      {"zen", "settings-stroke", -210, 107, 270, 87, "Zen-mode", 40, 0, -1,
       "30 seconds, and every pair adds 5", 60},
      {"versustime", "premium-stroke", 155, 127, 339, 91, "2 players: time", 35, 7, 2,
       "Two players in turn, 3 minutes each", 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    auto& button = dynamic_cast<engine::Image&>(get(c.scene));
    EXPECT_EQ(button.file(), ctx.layout.image(c.picture));
    EXPECT_DOUBLE_EQ(button.x, ctx.layout.center_x + c.dx);
    EXPECT_DOUBLE_EQ(button.y, ctx.layout.center_y + c.dy);
    EXPECT_DOUBLE_EQ(button.width(), c.w);
    EXPECT_DOUBLE_EQ(button.height(), c.h);
    EXPECT_EQ(button.blendMode, engine::BlendMode::Multiply);
    auto& label = dynamic_cast<engine::Text&>(get(std::string(c.scene) + "-label"));
    EXPECT_EQ(label.text(), c.label);
    EXPECT_DOUBLE_EQ(label.fontSize(), c.size);
    EXPECT_DOUBLE_EQ(label.x, button.x + c.labelDx);
    EXPECT_DOUBLE_EQ(label.y, button.y + c.labelDy);
    auto& line = dynamic_cast<engine::Text&>(get(std::string(c.scene) + "-line"));
    EXPECT_EQ(line.text(), c.line);
    EXPECT_DOUBLE_EQ(line.x, button.x);
    EXPECT_DOUBLE_EQ(line.y, button.y + c.lineBelow);
  }
  auto& back = dynamic_cast<engine::Image&>(get("menu-button"));
  EXPECT_EQ(back.file(), ctx.layout.image("menu-button"));
  EXPECT_DOUBLE_EQ(back.x, 70);
  EXPECT_DOUBLE_EQ(back.y, H() - 60);
}

TEST_F(MenuTest, EachModeLeavesTheMenuWithMusicAndFlowersStoppedFirst) {
  for (const std::string mode : {"relax", "versusmistake", "zen", "versustime"}) {
    SCOPED_TRACE(mode);
    MenuFixture f;
    std::vector<std::string> atChange;
    f.ctx.navigator.changeScene = [&](const nlohmann::json& params, const std::string& scene) {
      EXPECT_TRUE(params.is_null()) << "these modes get no record";
      const auto playing = f.audio.nowPlaying();
      EXPECT_EQ(std::count(playing.begin(), playing.end(), kMenuMusic), 0)
          << "music stopped before the change";
      EXPECT_EQ(f.scene().decorationsLayer().numChildren(), 0u) << "no flower left";
      atChange.push_back(scene);
    };
    auto& scene = f.open();
    f.wait(2500);
    ASSERT_GT(scene.decorationsLayer().numChildren(), 0u);
    f.tap("start-game");
    f.audio.clearRecords();
    f.tap(mode);
    EXPECT_EQ(atChange, std::vector<std::string>{mode});
    EXPECT_EQ(f.audio.timesPlayed("sounds/click.mp3"), 1);
    EXPECT_EQ(f.audio.disposed, std::vector<std::string>{kMenuMusic}) << "the stream let go";
    f.wait(3000);
    EXPECT_EQ(scene.decorationsLayer().numChildren(), 0u) << "the decoration timer is cancelled";
  }
}

// Unlike the other modes, the campaign stays inside the menu: no change of scene is recorded and
// levelChoice() is set instead. It is null again once the view is left, so a pointer from it must
// not be kept beyond that.
TEST_F(MenuTest, TheCampaignButtonOpensTheLevelChoiceAndItsMenuButtonGoesBackToTheMainView) {
  auto& scene = open();
  tap("start-game");
  tap("game");
  EXPECT_TRUE(changes.empty());
  ASSERT_NE(scene.levelChoice(), nullptr);
  EXPECT_TRUE(has("choose_level"));
  EXPECT_FALSE(has("choose_game_type"));
  tap("menu-button");
  EXPECT_EQ(scene.levelChoice(), nullptr);
  EXPECT_TRUE(has("start-game")) << "the main view, not the game-type choice";
  EXPECT_FALSE(has("choose_level"));
}

}  // namespace
}  // namespace menu_test
