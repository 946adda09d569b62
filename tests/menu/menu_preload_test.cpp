// SPDX-License-Identifier: GPL-3.0-or-later
// The menu loads ahead the pictures of the views and windows a tap opens:
// whatever one of them draws once it is open was loaded before the tap, so
// its first frames decode nothing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/scene_manager.h"
#include "engine/services.h"
#include "menu/scene_registration.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

// Records the pictures each frame would draw (every visible picture and
// mask) and those loaded ahead; every decoding finishes at once.
class PictureRecorder : public engine::Renderer {
 public:
  void render(const engine::Group& stage) override { collect(stage); }
  engine::CapturedImage capture() override { return {}; }
  bool saveCapture(const std::string&, double) override { return false; }
  bool preload(const std::string& file) override {
    loaded.insert(file);
    return true;
  }

  std::set<std::string> drawn, loaded;

 private:
  void collect(const engine::DisplayObject& o) {
    if (!o.isVisible || o.alpha <= 0) return;
    if (o.mask) drawn.insert(o.mask->file);
    if (o.kind() == engine::Kind::Image || o.kind() == engine::Kind::ImageRect) {
      drawn.insert(static_cast<const engine::Image&>(o).file());
    } else if (o.kind() == engine::Kind::Sprite) {
      drawn.insert(static_cast<const engine::Sprite&>(o).sheet().file);
    }
    if (const auto* group = dynamic_cast<const engine::Group*>(&o)) {
      for (const auto& child : group->children()) collect(*child);
    }
  }
};

class MenuPreloadTest : public ::testing::Test, public MenuFixture {
 protected:
  void SetUp() override { engine.renderer = &recorder; }
  void TearDown() override { engine.renderer = nullptr; }

  PictureRecorder recorder;
};

TEST_F(MenuPreloadTest, EveryPictureAViewOrWindowDrawsWasLoadedBeforeTheTapThatOpensIt) {
  struct Case {
    const char* view;
    std::vector<std::string> taps;
    std::string graphics;     // the graphics size: "@2x" or plain
    std::string mustBeDrawn;  // proves the view opened
  };
  // Progress 3 shows every state of the level tiles: completed, current, locked.
  const std::vector<Case> cases = {
      {"game type", {"start-game"}, "@2x", "images/premium-stroke@2x.png"},
      {"level choice", {"start-game", "game"}, "@2x", "images/slider-compl@2x.png"},
      {"level choice, plain graphics", {"start-game", "game"}, "", "images/slider-locked.png"},
      {"settings window", {"settings"}, "@2x", "images/settings-bg-var@2x.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    ctx.layout.graphicsX2 = c.graphics;
    settings().setHashed("current_level", 3, board.hashes().levelHash(3));
    app::SceneRegistry registry;
    menu::registerScenes(registry, hooks);
    // What the menu asks to load ahead goes through the scene manager, as in the game.
    app::SceneManager manager(ctx, registry);
    std::unique_ptr<app::SceneModule> module = (*registry.find("menu"))(ctx);
    module->newScene(nullptr);
    show(static_cast<menu::MenuSceneModule&>(*module).current()->shared_from_this());
    wait(1000);
    ASSERT_FALSE(recorder.loaded.empty());
    std::set<std::string> ready = recorder.loaded;
    ready.insert(recorder.drawn.begin(), recorder.drawn.end());  // drawn already: loaded

    recorder.drawn.clear();
    for (const auto& name : c.taps) {
      tap(name);
      wait(400);
    }
    EXPECT_TRUE(recorder.drawn.contains(c.mustBeDrawn));
    for (const auto& file : recorder.drawn) {
      EXPECT_TRUE(ready.contains(file)) << file << " is decoded in a frame of the change";
    }
    recorder.drawn.clear();
    recorder.loaded.clear();
  }
}

}  // namespace
}  // namespace menu_test
