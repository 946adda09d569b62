// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game-type choice (the campaign alone at the top, relax above zen on the
// left, the two duels on the right, each with a line under it that says what
// the mode counts) and the pieces the menu's views share.
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/display.h"
#include "tinkerloom/display_extensions.h"

namespace menu {

class MenuScene;

inline constexpr double kViewFadeMs = 300;

struct GameMode {
  const char* scene;  // "game" opens the level choice instead of a scene
  const char* picture;
  double width, height;
  double dx, dy;  // from the screen's centre
  const char* label;
  double labelSize;
  double labelDx, labelDy;  // from the picture's centre
  // The line saying what the mode counts: below the picture's centre, and
  // the widest it may be (a longer line is scaled down).
  double lineBelow, lineWidth;
};
// The text key of the line under a mode: "mode_" and its scene.
std::string modeLineKey(const GameMode& mode);
// The five modes in the order they are drawn.
const std::vector<GameMode>& gameModes();

// Empties the content layer and draws the choice into it, fading it in.
void buildGameTypeChoice(MenuScene& scene);
// Every picture the choice draws, for loading them before it opens.
std::vector<std::string> gameTypeChoicePictures(const app::AppContext& ctx);

// A picture button "images/<name><suffix>.png" drawn with multiply blending.
std::shared_ptr<engine::Image> strokeButton(MenuScene& scene, engine::Group& parent,
                                            const std::string& name, double w, double h, double x,
                                            double y);
// The look of the menu's labels and titles.
void styleLabel(tinkerloom::Text& label);
// The bottom-left button that brings back the main view, and its picture.
void addMenuButton(MenuScene& scene);
std::string menuButtonPicture(const app::AppContext& ctx);
// Fades the content layer in from alpha 0.
void fadeInView(MenuScene& scene);

}  // namespace menu
