// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/support/menu_fixture.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/global_operations.h"
#include "support/display_search.h"

namespace menu_test {

// ---- MenuFixture

MenuFixture::MenuFixture() {
  engine.audio = &audio;
  ctx.services.sounds = &sounds;
  engine.ui = &ui;
  ctx.navigator.changeScene = [this](const nlohmann::json& params, const std::string& scene) {
    changes.push_back({params, scene});
  };
  ctx.navigator.showAdvertisement = [this](int period) { advertisements.push_back(period); };
  ctx.navigator.showInterBanner = [this] { app::showInterBanner(ctx); };
  hooks.allowNotifications = [this](menu::MenuScene&) { ++notificationOffers; };
}

MenuFixture::~MenuFixture() {
  if (scene_) scene_->root()->removeSelf();
  scene_.reset();
  // The UI recorder is declared after the board and so dies before the engine; clearing the
  // pointers keeps the engine's teardown from reaching it.
  engine.audio = nullptr;
  engine.ui = nullptr;
}

menu::MenuScene& MenuFixture::open() {
  // The old menu is taken down here, ahead of show(), so that it is gone before create() builds
  // the new one.
  if (scene_) scene_->root()->removeSelf();
  scene_.reset();
  return show(menu::MenuScene::create(ctx, hooks));
}

menu::MenuScene& MenuFixture::show(std::shared_ptr<menu::MenuScene> scene) {
  if (scene_) scene_->root()->removeSelf();
  scene_ = std::move(scene);
  engine.stage().insert(scene_->root());
  return *scene_;
}

engine::DisplayObject* MenuFixture::find(const std::string& name) const {
  return scene_ ? brind_test::findBelow(*scene_->root(), name) : nullptr;
}

engine::DisplayObject& MenuFixture::get(const std::string& name) const {
  auto* object = find(name);
  if (!object) throw std::logic_error("the menu shows no " + name);
  return *object;
}

std::pair<double, double> MenuFixture::centreOf(const std::string& name) const {
  const auto bounds = get(name).contentBounds();
  return {(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2};
}

void MenuFixture::tap(const std::string& name) {
  const auto [x, y] = centreOf(name);
  press(x, y, 0, 0, 0);
}

void MenuFixture::press(double x, double y, double dx, double dy, int steps) {
  using Phase = engine::TouchEvent::Phase;
  engine.injectTouch(Phase::Began, x, y);
  engine.runFrame();
  for (int i = 1; i <= steps; ++i) {
    // With dx = 40 and 4 steps the touch passes x + 10, 20, 30 and 40, so Ended repeats the last
    // position. With 0 steps, as in tap(), nothing moves.
    engine.injectTouch(Phase::Moved, x + dx * i / steps, y + dy * i / steps);
    engine.runFrame();
  }
  engine.injectTouch(Phase::Ended, x + dx, y + dy);
  engine.runFrame();
}

}  // namespace menu_test
