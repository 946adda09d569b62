// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/backgrounds.h"

#include "tinkerloom/display_extensions.h"

namespace boards {

int64_t backgroundStyle(const app::AppContext& ctx) {
  if (!ctx.services.settings || !ctx.services.hashes) return app::kDefaultStyle;
  return app::readStyle(*ctx.services.settings, *ctx.services.hashes);
}

std::string backgroundImage(const app::AppContext& ctx, int64_t style) {
  return "images/bg" + std::to_string(style) + ctx.layout.graphicsX2 + ".jpg";
}

std::shared_ptr<engine::Image> addBackground(const app::AppContext& ctx, engine::Group& bgLayer,
                                             int64_t style) {
  auto background =
      tinkerloom::newImageRect(&bgLayer, backgroundImage(ctx, style),
                               kBackgroundAspect * ctx.layout.height, ctx.layout.height);
  background->x = ctx.layout.center_x;
  background->y = ctx.layout.center_y;
  return background;
}

std::string decorationImage(const app::AppContext& ctx, int64_t style) {
  if (!ctx.services.translation) return "";
  // Looked up directly: a missing key means no decoration, not a file named after it.
  const auto found = ctx.services.translation->find("flying_object_" + std::to_string(style));
  if (found == ctx.services.translation->end() || found->second.empty()) return "";
  return "images/" + found->second;
}

}  // namespace boards
