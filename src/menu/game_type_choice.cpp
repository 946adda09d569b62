// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/game_type_choice.h"

#include <algorithm>

#include "menu/menu_scene.h"
#include "widgets/title_shadows.h"

namespace menu {

namespace {
constexpr double kTitleSize = 68, kTitleBelowTop = 120;
constexpr double kModeLineSize = 22;
constexpr double kMenuButtonSize = 82, kMenuButtonInset = 70, kMenuButtonAboveBottom = 60;
}  // namespace

const std::vector<GameMode>& gameModes() {
  static const std::vector<GameMode> modes = {
      // Spread further apart than the buttons alone would need, so each
      // mode's line fits under it; the lines of the two columns stay apart.
      {"game", "startgame-stroke", 372, 108, 0, -150, "campaign", 52, 0, -1, 72, 600},
      {"relax", "settings-stroke", 270, 87, -210, -18, "relax", 40, 0, -1, 60, 340},
      {"versusmistake", "premium-stroke", 339, 91, 155, 2, "2players_error", 35, 7, 2, 62, 340},
      {"zen", "settings-stroke", 270, 87, -210, 107, "zen", 40, 0, -1, 60, 340},
      {"versustime", "premium-stroke", 339, 91, 155, 127, "2players_time", 35, 7, 2, 62, 340},
  };
  return modes;
}

std::string modeLineKey(const GameMode& mode) {
  return std::string("mode_") + mode.scene;
}

std::vector<std::string> gameTypeChoicePictures(const app::AppContext& ctx) {
  std::vector<std::string> files;
  for (const auto& mode : gameModes()) {
    const std::string file = ctx.layout.image(mode.picture);
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  files.push_back(menuButtonPicture(ctx));
  return files;
}

std::shared_ptr<engine::Image> strokeButton(MenuScene& scene, engine::Group& parent,
                                            const std::string& name, double w, double h, double x,
                                            double y) {
  auto button = tinkerloom::newImageRect(&parent, scene.context().layout.image(name), w, h);
  button->x = x;
  button->y = y;
  button->blendMode = engine::BlendMode::Multiply;
  return button;
}

void styleLabel(tinkerloom::Text& label) {
  tinkerloom::setColor(label, 255, 255, 255);
  tinkerloom::addShadow(label, 2, 2, label.font(), 0, 0, 0, 0.6);
}

void fadeInView(MenuScene& scene) {
  auto& layer = scene.viewLayer();
  layer.alpha = 0;
  engine::TweenOptions fade;
  fade.time = kViewFadeMs;
  scene.context().services.engine->to(layer.shared_from_this(), {{"alpha", 1}}, fade);
}

std::string menuButtonPicture(const app::AppContext& ctx) {
  return ctx.layout.image("menu-button");
}

void addMenuButton(MenuScene& scene) {
  auto& ctx = scene.context();
  auto button = tinkerloom::newImageRect(&scene.viewLayer(), menuButtonPicture(ctx),
                                         kMenuButtonSize, kMenuButtonSize);
  button->x = kMenuButtonInset;
  button->y = ctx.layout.height - kMenuButtonAboveBottom;
  button->name = "menu-button";
  std::weak_ptr<MenuScene> weak = scene.weak_from_this();
  onRelease(*button, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->click();
    self->showMainView();
  });
}

void buildGameTypeChoice(MenuScene& scene) {
  auto& ctx = scene.context();
  auto& view = scene.viewLayer();
  view.alpha = 0;
  auto title =
      tinkerloom::newText(&view, ctx.services.text("choose_game_type"), ctx.layout.center_x,
                          kTitleBelowTop, ctx.layout.fonts.neucha, kTitleSize);
  title->name = "choose_game_type";
  tinkerloom::setColor(*title, 255, 255, 255);
  widgets::shadowSkyHeading(*title);

  std::weak_ptr<MenuScene> weak = scene.weak_from_this();
  for (const auto& mode : gameModes()) {
    auto button = strokeButton(scene, view, mode.picture, mode.width, mode.height,
                               ctx.layout.center_x + mode.dx, ctx.layout.center_y + mode.dy);
    button->name = mode.scene;
    auto label =
        tinkerloom::newText(&view, ctx.services.text(mode.label), button->x + mode.labelDx,
                            button->y + mode.labelDy, ctx.layout.fonts.neucha, mode.labelSize);
    label->name = std::string(mode.scene) + "-label";
    styleLabel(*label);
    auto line =
        tinkerloom::newText(&view, ctx.services.text(modeLineKey(mode)), button->x,
                            button->y + mode.lineBelow, ctx.layout.fonts.neucha, kModeLineSize);
    line->name = std::string(mode.scene) + "-line";
    // Scaled before its shadow is made, which takes the text's scale.
    if (line->width() > mode.lineWidth) tinkerloom::setScale(*line, mode.lineWidth / line->width());
    styleLabel(*line);
    const std::string scene_name = mode.scene;
    onRelease(*button, [weak, scene_name] {
      auto self = weak.lock();
      if (!self) return;
      self->click();
      if (scene_name == "game") {
        self->showLevelChoice();
      } else {
        self->leave(scene_name);
      }
    });
  }
  fadeInView(scene);
  addMenuButton(scene);
}

}  // namespace menu
