#pragma once
// What the menu opens but does not draw itself. The settings and About
// windows, the notification permission popup and the promotional-code window
// are not built yet: until they are, each hook is left empty and the menu's
// button for it does nothing (the promotional-code button is simply absent).
#include <functional>
#include <memory>

#include "engine/display.h"

namespace menu {

class MenuScene;

struct MenuHooks {
  // The settings and About windows, drawn into the scene's guiLayer.
  std::function<void(MenuScene&)> showSettings;
  std::function<void(MenuScene&)> showAbout;
  // Offers the notification popup; it decides itself whether to show.
  std::function<void(MenuScene&)> allowNotifications;
  // The promotional-code button, 160 × 164; the menu places it.
  std::function<std::shared_ptr<engine::DisplayObject>(MenuScene&)> promoCodeButton;
};

}  // namespace menu
