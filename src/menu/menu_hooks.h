// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the menu opens but does not draw itself. A hook left empty makes the
// menu's button for it do nothing (the promotional-code button is simply
// absent); registerScenes fills in the settings, About and records windows when the
// caller leaves them empty.
#include <functional>
#include <memory>

#include "engine/display.h"

namespace menu {

class MenuScene;

struct MenuHooks {
  // The settings and About windows, drawn into the scene's guiLayer.
  std::function<void(MenuScene&)> showSettings;
  std::function<void(MenuScene&)> showAbout;
  // The player's records, behind the leaderboard button.
  std::function<void(MenuScene&)> showRecords;
  // Offers the notification popup; it decides itself whether to show.
  std::function<void(MenuScene&)> allowNotifications;
  // The promotional-code button, 160 × 164; the menu places it.
  std::function<std::shared_ptr<engine::DisplayObject>(MenuScene&)> promoCodeButton;
};

}  // namespace menu
