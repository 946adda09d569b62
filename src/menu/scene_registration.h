// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main menu's scene for the scene manager.
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/scene_manager.h"
#include "menu/menu_hooks.h"
#include "menu/menu_scene.h"

namespace menu {

// "menu": every `new` builds the whole menu afresh (a record from a
// returning board screen is ignored); the module keeps the newest alive.
class MenuSceneModule : public app::SceneModule {
 public:
  MenuSceneModule(app::AppContext& ctx, MenuHooks hooks);
  std::shared_ptr<engine::Group> newScene(const nlohmann::json& params) override;
  void relayout(double dx) override {
    if (current_) current_->relayout(dx);
  }
  MenuScene* current() const { return current_.get(); }

 private:
  app::AppContext& ctx_;
  MenuHooks hooks_;
  std::shared_ptr<MenuScene> current_;
};

// Registers "menu", replacing any stand-in registered before. The popups the
// menu opens come in through `hooks`; the settings and About windows are the
// menu's own unless `hooks` brings others.
void registerScenes(app::SceneRegistry& registry);
void registerScenes(app::SceneRegistry& registry, MenuHooks hooks);

}  // namespace menu
