// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/game_scenes.h"

#include "menu/scene_registration.h"
#include "screens/scene_registration.h"

namespace game {

app::SceneRegistry allScenes(const menu::OnlineServicesSlot& onlineServices) {
  app::SceneRegistry registry;
  screens::registerScenes(registry);
  menu::MenuHooks menuHooks;
  menuHooks.allowNotifications = menu::notificationHook(onlineServices);
  menu::registerScenes(registry, std::move(menuHooks));
  return registry;
}

}  // namespace game
