// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/scene_registration.h"

#include <algorithm>
#include <iterator>

#include "boards/rules_window.h"
#include "menu/about_window.h"
#include "menu/game_type_choice.h"
#include "menu/level_choice.h"
#include "menu/notification_popup.h"
#include "menu/promo_code_window.h"
#include "menu/records_window.h"
#include "menu/settings_window.h"

namespace menu {

namespace {
// Not scenes: the names the pictures of the menu's other views (the game
// type and level choices) and of its windows are registered under.
constexpr const char* kMenuViews = "menu-views";
constexpr const char* kMenuWindows = "menu-windows";
}  // namespace

MenuSceneModule::MenuSceneModule(app::AppContext& ctx, MenuHooks hooks)
    : ctx_(ctx), hooks_(std::move(hooks)) {}

std::shared_ptr<engine::Group> MenuSceneModule::newScene(const nlohmann::json& /*params*/) {
  // The menu being replaced stopped its music and timer when it was left.
  current_.reset();
  current_ = MenuScene::create(ctx_, hooks_);
  // The menu's other views and windows open in a tap, and a board is what
  // usually follows: their pictures load while the menu shows.
  if (ctx_.navigator.preloadScene) ctx_.navigator.preloadScene({kMenuViews, kMenuWindows, "game"});
  return current_->root();
}

namespace {

std::shared_ptr<engine::DisplayObject> promoCodeButton(MenuScene& scene) {
  // A module per menu: it leaves with the menu's button, and its replies with it.
  auto module = loadRedeemCodes(scene.context());
  return module ? module->show() : nullptr;
}

// What the menu draws from its first frame.
std::vector<std::string> menuPictures(app::AppContext& ctx) {
  return {ctx.layout.image("bg1", ".jpg"),
          ctx.layout.image("logo-for-main-menu"),
          ctx.layout.image("logo-" + ctx.services.lang),
          ctx.layout.image("startgame-stroke"),
          ctx.layout.image("settings-stroke"),
          ctx.layout.image("info"),
          ctx.layout.image("rating"),
          "modules/redeem-codes/promocode-" + ctx.services.lang + ctx.layout.graphicsX2 + ".png",
          "images/flower1.png"};
}

// What the game type and level choices draw as they open.
std::vector<std::string> menuViewPictures(app::AppContext& ctx) {
  std::vector<std::string> files = gameTypeChoicePictures(ctx);
  std::vector<std::string> levels = levelChoicePictures(ctx);
  std::move(levels.begin(), levels.end(), std::back_inserter(files));
  return files;
}

// What the settings, About and records windows draw as they open, and the
// frame of the loading window a level opens.
std::vector<std::string> menuWindowPictures(app::AppContext& ctx) {
  std::vector<std::string> files = settingsWindowPictures(ctx);
  files.push_back(ctx.layout.image("big-window"));
  files.push_back(ctx.layout.image("popup-window"));
  for (auto& file : boards::rulesWindowPictures(ctx)) {
    if (std::find(files.begin(), files.end(), file) == files.end())
      files.push_back(std::move(file));
  }
  return files;
}

}  // namespace

void registerScenes(app::SceneRegistry& registry) {
  registerScenes(registry, MenuHooks{});
}

void registerScenes(app::SceneRegistry& registry, MenuHooks hooks) {
  // The menu's own windows unless the caller brings others.
  if (!hooks.showSettings) hooks.showSettings = showSettings;
  if (!hooks.showAbout) hooks.showAbout = showAbout;
  if (!hooks.showRecords) hooks.showRecords = showRecords;
  if (!hooks.promoCodeButton) hooks.promoCodeButton = promoCodeButton;
  // Without the online services SURE only stores the answer.
  if (!hooks.allowNotifications) hooks.allowNotifications = notificationHook(nullptr);
  registry.add("menu", [hooks = std::move(hooks)](app::AppContext& ctx) {
    return std::make_unique<MenuSceneModule>(ctx, hooks);
  });
  registry.addPictures("menu", menuPictures);
  registry.addPictures(kMenuViews, menuViewPictures);
  registry.addPictures(kMenuWindows, menuWindowPictures);
}

}  // namespace menu
