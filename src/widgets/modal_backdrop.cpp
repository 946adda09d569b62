// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/modal_backdrop.h"

#include "tinkerloom/display_extensions.h"

namespace widgets {

void swallowTouches(engine::DisplayObject& object, Swallow what) {
  object.addTouchListener([](engine::TouchEvent&) { return true; });
  if (what == Swallow::TouchesAndTaps)
    object.addTapListener([](engine::TapEvent&) { return true; });
}

std::shared_ptr<engine::Image> addOverlay(const app::AppContext& ctx, engine::Group& layer,
                                          const std::string& name, Swallow what) {
  auto overlay =
      tinkerloom::newImageRect(&layer, kOverlayPicture, ctx.layout.width, ctx.layout.height);
  overlay->x = ctx.layout.center_x;
  overlay->y = ctx.layout.center_y;
  overlay->name = name;
  swallowTouches(*overlay, what);
  return overlay;
}

void refitOverlays(const app::AppContext& ctx, engine::Group& root) {
  for (const auto& child : root.children()) {
    if (auto* group = dynamic_cast<engine::Group*>(child.get())) {
      refitOverlays(ctx, *group);
      continue;
    }
    auto* image = dynamic_cast<engine::Image*>(child.get());
    if (!image || image->file() != kOverlayPicture) continue;
    const auto [x, y] = root.contentToLocal(ctx.layout.center_x, ctx.layout.center_y);
    image->x = x;
    image->y = y;
    image->setWidth(ctx.layout.width);
  }
}

std::shared_ptr<engine::Rect> addTouchShield(engine::Group* parent, double width, double height) {
  auto shield = tinkerloom::newRect(parent, 0, 0, width, height);
  shield->isVisible = false;
  shield->isHitTestable = true;
  swallowTouches(*shield, Swallow::Touches);
  return shield;
}

}  // namespace widgets
