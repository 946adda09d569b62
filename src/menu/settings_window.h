// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window over the main menu: game sounds and the menu music
// switched on and off, the game's language, and one of the 15 background styles of the board
// screens chosen from a grid of thumbnails. Every change is stored at once;
// nothing waits for the window to close.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/display.h"

namespace menu {

class MenuScene;

// The frame both windows share, drawn into the scene's guiLayer bottom to top:
// an overlay over the whole screen that swallows every touch, the click sound,
// the window picture centred on the screen and an invisible 100 × 100 close
// area centred (closeDx, -closeUp) from the screen's centre. Touching the close
// area clicks and empties guiLayer.
struct WindowFrame {
  std::string picture;  // a name for AppContext::image
  double width, height;
  double closeDx, closeUp;
};
// A window drawn again in place (another language) does not click again.
enum class WithClick { Yes, No };
void drawWindowFrame(MenuScene& scene, const WindowFrame& frame, WithClick click = WithClick::Yes);

// The sequence a switch shows for its flag: "on-en", "off-ru", ...
std::string switchSequence(int64_t flag, const std::string& lang);

// The centre of the touch area of background style 1..15 (3 rows of 5).
struct Point {
  double x, y;
};
Point styleAreaCentre(const MenuScene& scene, int64_t style);

// The SETTINGS button's action: opens the window into guiLayer. Its language
// line changes the game's language at once: the window and the main view
// beneath are drawn again in it.
void showSettings(MenuScene& scene);
// What the window draws as it opens, as the image cache names the files.
std::vector<std::string> settingsWindowPictures(const app::AppContext& ctx);

}  // namespace menu
