// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/popup_layer.h"

#include <vector>

#include "tinkerloom/display_extensions.h"

namespace boards {

engine::TweenOptions tweenOver(double ms) {
  engine::TweenOptions options;
  options.time = ms;
  return options;
}

std::shared_ptr<engine::Group> sharedGroup(engine::Group& layer) {
  return std::static_pointer_cast<engine::Group>(layer.shared_from_this());
}

void showMessage(app::AppContext& ctx, engine::Group& layer, const std::string& text, double x,
                 double y) {
  auto frame = tinkerloom::newImageRect(&layer, ctx.layout.image("popup-window"),
                                        kMessageFrameWidth, kMessageFrameHeight);
  frame->x = x;
  frame->y = y;
  frame->alpha = 0;
  ctx.services.engine->to(frame, {{"alpha", 1}}, tweenOver(kMessageFadeInMs));
  auto label =
      tinkerloom::newText(&layer, text, x, y - 10, ctx.layout.fonts.neucha, kMessageFontSize);
  tinkerloom::setColor(*label, 0, 0, 0);
  const double fits = kMessageTextRoom - 2 * kMessageTextMargin;
  if (label->width() > fits) tinkerloom::setScale(*label, fits / label->width());
}

void flyAway(engine::Engine& engine, engine::Group& layer, double y) {
  const std::vector<engine::ObjectPtr> objects = layer.children();
  for (const auto& object : objects) {
    engine.to(object, {{"alpha", 0}, {"y", y}}, tweenOver(kFlyAwayMs));
  }
}

void removeChildren(engine::Group& layer) {
  // Iterates over a copy, because removing an object changes the layer's own list.
  const std::vector<engine::ObjectPtr> objects = layer.children();
  for (const auto& object : objects) object->removeSelf();
}

}  // namespace boards
