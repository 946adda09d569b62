// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/l10n.h"
#include "app/support/game_fixture.h"
#include "engine/engine.h"

namespace {

// Notes which pictures were asked to be decoded ahead; draws nothing.
class DecodeRecorder : public engine::Renderer {
 public:
  void render(const engine::Group&) override {}
  engine::CapturedImage capture() override { return {}; }
  bool saveCapture(const std::string&, double) override { return false; }
  void decodeAhead(const std::string& file) override { started.push_back(file); }

  std::vector<std::string> started;
};

// The intro alone on a 1024 × 768 content area.
class IntroTest : public ::testing::Test {
 protected:
  IntroTest() : engine_(engine::Engine::ClockMode::Manual, 1024, 768) {
    engine_.renderer = &recorder_;
    ctx_.services.engine = &engine_;
    ctx_.layout.width = 1024;
    ctx_.layout.height = 768;
    ctx_.layout.center_x = 512;
    ctx_.layout.center_y = 384;
    logo_ = engine::newGroup(&engine_.stage());
    intro_ =
        std::make_unique<app::Intro>(ctx_, logo_, [this] { finishedAt_.push_back(engine_.now()); });
    intro_->start();
  }

  // Looks among the direct children of the logo group only. A missing layer throws with its name,
  // which fails the test instead of handing back a null.
  engine::DisplayObject& named(const std::string& name) {
    for (const auto& child : logo_->children()) {
      if (child->name == name) return *child;
    }
    throw std::runtime_error("no " + name);
  }
  // Only for the sweep copies: the logo itself has no mask to read.
  double maskX(const char* name) { return named(name).mask->x; }
  // Runs to just past `ms` after the start.
  void runTo(double ms) { engine_.advance(ms - engine_.now()); }

  // Declared before engine_, which holds a pointer to it, so the recorder is destroyed after the
  // engine.
  DecodeRecorder recorder_;
  engine::Engine engine_;
  app::AppContext ctx_;
  std::shared_ptr<engine::Group> logo_;
  std::unique_ptr<app::Intro> intro_;
  // A list rather than a single time, so that a second call of the finish callback would show up.
  std::vector<double> finishedAt_;
};

TEST_F(IntroTest, EveryPictureOfTheFirstFrameStartsDecodingAtTheStart) {
  // Before any frame: the logo and every mask its copies are drawn under.
  ASSERT_GT(logo_->numChildren(), 1u);
  for (const auto& child : logo_->children()) {
    // Only pictures have a file, and the cast below is valid for this kind alone.
    if (child->kind() != engine::Kind::ImageRect) continue;
    SCOPED_TRACE(child->name);
    const auto& file = static_cast<const engine::Image&>(*child).file();
    EXPECT_NE(std::ranges::find(recorder_.started, file), recorder_.started.end());
    if (child->mask) {
      EXPECT_NE(std::ranges::find(recorder_.started, child->mask->file), recorder_.started.end());
    }
  }
}

// The layers share picture, size and position, so a row holds just what differs. maskX is not
// looked at when mask is nullptr.
struct LayerCase {
  const char* name;
  double scale;
  const char* mask;  // nullptr: no mask
  double maskX;
};

TEST_F(IntroTest, LaysOutTheBlackCoverTheLogoAndThreeMaskedCopies) {
  const LayerCase layers[] = {
      {"introLogo", 1, nullptr, 0},
      {"introSweep2", 1.2, "images/logo_mask2.png", -510},
      {"introSweep3", 0.9, "images/logo_mask3.png", -510},
      {"introSweep4", 1, "images/logo_mask4.png", 510},
  };
  // The cover is child 0 and the four layers follow, hence child(i + 1) in the loop.
  ASSERT_EQ(logo_->numChildren(), 5u);
  const auto& black = *logo_->child(0);
  EXPECT_EQ(black.name, "introBlack");
  EXPECT_EQ(black.fill, (engine::Color{0, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(black.alpha, 0);
  EXPECT_DOUBLE_EQ(black.width(), 1024);
  EXPECT_DOUBLE_EQ(black.height(), 768);

  for (size_t i = 0; i < std::size(layers); ++i) {
    const auto& layer = layers[i];
    SCOPED_TRACE(layer.name);
    const auto& copy = *logo_->child(i + 1);
    EXPECT_EQ(copy.name, layer.name);
    EXPECT_EQ(copy.kind(), engine::Kind::ImageRect);
    EXPECT_EQ(static_cast<const engine::Image&>(copy).file(), "images/korvanti.png");
    EXPECT_DOUBLE_EQ(copy.width(), 568);
    EXPECT_DOUBLE_EQ(copy.height(), 320);
    // The pictures sit 20 right of and 30 above the centre (512, 384).
    EXPECT_DOUBLE_EQ(copy.x, 532);
    EXPECT_DOUBLE_EQ(copy.y, 354);
    EXPECT_DOUBLE_EQ(copy.xScale, layer.scale);
    EXPECT_DOUBLE_EQ(copy.yScale, layer.scale);
    if (layer.mask) {
      ASSERT_TRUE(copy.mask.has_value());
      EXPECT_EQ(copy.mask->file, layer.mask);
      EXPECT_DOUBLE_EQ(copy.mask->x, layer.maskX);
    } else {
      EXPECT_FALSE(copy.mask.has_value());
      // The logo itself starts invisible, as it fades in.
      EXPECT_DOUBLE_EQ(copy.alpha, 0);
    }
  }
}

TEST_F(IntroTest, FadesSweepsAndFadesOutOnItsTimeline) {
  auto& logo = named("introLogo");
  auto& black = named("introBlack");

  runTo(1250);
  EXPECT_DOUBLE_EQ(logo.alpha, 1);
  // The cover darkens evenly over the whole 6200 ms, so at 1250 ms its alpha is about 0.20. The
  // tolerance of 0.01 equals 62 ms of that fade.
  EXPECT_NEAR(black.alpha, 1250.0 / 6200, 0.01);

  runTo(1980);  // the stripes wait until 2000 ms
  EXPECT_DOUBLE_EQ(maskX("introSweep2"), -510);
  EXPECT_DOUBLE_EQ(maskX("introSweep4"), 510);

  runTo(2000 + 1300 + 20);  // the first sweep is over, the others are on their way
  // Sweeps 2 and 3 carry their masks from -510 to 550, while sweep 4 runs the other way, from 510
  // to -550.
  EXPECT_DOUBLE_EQ(maskX("introSweep2"), 550);
  EXPECT_GT(maskX("introSweep3"), -510);
  EXPECT_LT(maskX("introSweep3"), 550);
  EXPECT_LT(maskX("introSweep4"), 510);
  EXPECT_GT(maskX("introSweep4"), -550);
  EXPECT_EQ(logo_->child(logo_->numChildren() - 1)->name, "introSweep4");

  runTo(4000 + 20);  // the logo comes to the front and starts to fade
  EXPECT_EQ(logo_->child(logo_->numChildren() - 1), &logo);
  EXPECT_LT(logo.alpha, 1);

  // Counted from 2000 ms the sweeps take 1300, 2300 and 2600 ms, so number 2 ends at 3300, number
  // 4 at 4300 and number 3 at 4600. The extra 20 ms lets the frame that completes a movement run.
  runTo(2000 + 2300 + 20);
  EXPECT_DOUBLE_EQ(maskX("introSweep4"), -550);
  EXPECT_LT(maskX("introSweep3"), 550);

  runTo(2000 + 2600 + 20);
  EXPECT_DOUBLE_EQ(maskX("introSweep3"), 550);

  runTo(5200 + 20);
  // The logo fades between 4000 and 5200 ms; the intro still has a second to go with only the
  // cover darkening.
  EXPECT_DOUBLE_EQ(logo.alpha, 0);
  EXPECT_TRUE(finishedAt_.empty());
}

TEST_F(IntroTest, EndsAt6200MsByRemovingTheLogoGroup) {
  runTo(6180);
  EXPECT_TRUE(finishedAt_.empty());
  EXPECT_FALSE(intro_->isFinished());
  EXPECT_EQ(logo_->parent(), &engine_.stage());

  runTo(6210);
  // An assertion, because the next line reads the first entry.
  ASSERT_EQ(finishedAt_.size(), 1u);
  // The callback runs inside a frame, so its time can miss 6200 by up to one frame.
  EXPECT_NEAR(finishedAt_[0], 6200, engine::Engine::kFrameMs);
  EXPECT_TRUE(intro_->isFinished());
  // The fixture's own pointer keeps the group alive after its removal, so its parent can still be
  // asked for.
  EXPECT_EQ(logo_->parent(), nullptr);
}

// ---- The intro inside a launched game

class IntroInGameTest : public ::testing::Test {
 protected:
  brind_test::GameInstall install_;
};

TEST_F(IntroInGameTest, HandsOverToTheMenuAt6200MsWhateverTheNetworkDoes) {
  brind_test::LaunchedGame launched(install_);
  launched.game->start();
  auto& scenes = launched.game->scenes();
  launched.engine.advance(6180);
  EXPECT_EQ(scenes.currentName(), "main");
  EXPECT_FALSE(scenes.isChanging());

  launched.engine.advance(30);  // 6200 has passed: the change is under way
  EXPECT_TRUE(scenes.isChanging());
  EXPECT_EQ(scenes.nextName(), "menu");

  launched.engine.advance(60);
  EXPECT_EQ(scenes.currentName(), "menu");
  EXPECT_EQ(launched.game->appState()["scene"], "menu");
  // The menu is no game: the session flag stays down.
  EXPECT_EQ(launched.game->settings().getSetting("session_game_played"), 0);
}

TEST_F(IntroInGameTest, ADevelopersFirstSceneReplacesTheMenuWithItsRecord) {
  // Declared before the game, because the builder that the game holds writes to it by reference.
  nlohmann::json received;
  app::SceneRegistry scenes = brind_test::menuAndGame();
  scenes.addBuilder("relax", [&received](app::AppContext&, const nlohmann::json& params) {
    received = params;
    return engine::newGroup();
  });
  brind_test::LaunchedGame launched(install_, 1366, 768, std::move(scenes),
                                    [](app::StartupOptions& options) {
                                      options.firstScene = "relax";
                                      options.firstSceneParams = {{"current_screen", 3}};
                                    });
  launched.game->start();
  launched.engine.advance(6300);
  EXPECT_EQ(launched.game->scenes().currentName(), "relax");
  EXPECT_EQ(received, (nlohmann::json{{"current_screen", 3}}));
  // Unlike the menu, the relax scene counts as a game, so the session flag goes up.
  EXPECT_EQ(launched.game->settings().getSetting("session_game_played"), 1);
}

TEST_F(IntroInGameTest, TheStandInMenuStartsTheLevelAfterTheVerifiedProgress) {
  struct Case {
    int64_t stored;
    bool validHash;
    int64_t expectedLevel;
  };
  const Case cases[] = {{0, false, 1}, {4, true, 5}, {4, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    brind_test::GameInstall install;
    nlohmann::json received;
    app::SceneRegistry scenes = brind_test::menuAndGame();
    scenes.addBuilder("game", [&received](app::AppContext&, const nlohmann::json& params) {
      received = params;
      return engine::newGroup();
    });
    brind_test::LaunchedGame launched(install, 1366, 768, std::move(scenes));
    launched.game->start();
    auto& ctx = launched.ctx();
    const std::string hash = c.validHash ? ctx.services.hashes->levelHash(c.stored) : "forged";
    launched.game->settings().setHashed("current_level", c.stored, hash);
    launched.engine.advance(6300);
    ASSERT_EQ(launched.game->scenes().currentName(), "menu");

    // Where the player would tap: the start text under the title.
    launched.engine.injectTap(ctx.layout.center_x, ctx.layout.center_y + 110);
    launched.engine.advance(100);
    EXPECT_EQ(launched.game->scenes().currentName(), "game");
    EXPECT_EQ(received, (nlohmann::json{{"level", c.expectedLevel}}));
  }
}

}  // namespace
