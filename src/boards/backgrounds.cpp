/*
 * Turns a style number into picture paths and places the background picture on screen.
 * backgroundStyle supplies the number, and the other functions take it as an argument, so they can
 * also serve a style that is not the stored one.
 */
#include "boards/backgrounds.h"

#include "tinkerloom/display_extensions.h"

namespace boards {

int64_t backgroundStyle(const app::AppContext& ctx) {
  // Without both the settings and the hashes a stored style cannot be verified.
  if (!ctx.settings || !ctx.hashes) return app::kDefaultStyle;
  return app::readStyle(*ctx.settings, *ctx.hashes);
}

std::string backgroundImage(const app::AppContext& ctx, int64_t style) {
  return "images/bg" + std::to_string(style) + ctx.graphicsX2 + ".jpg";
}

std::shared_ptr<engine::Image> addBackground(const app::AppContext& ctx, engine::Group& bgLayer,
                                             int64_t style) {
  // The width follows from the height: a screen 768 high gets a picture 1365.5 wide.
  auto background = tinkerloom::newImageRect(&bgLayer, backgroundImage(ctx, style),
                                             kBackgroundAspect * ctx.H_, ctx.H_);
  background->x = ctx.center_x;
  background->y = ctx.center_y;
  return background;
}

std::string decorationImage(const app::AppContext& ctx, int64_t style) {
  if (!ctx.translation) return "";
  // Looked up directly: a missing key means no decoration, not a file named after it.
  const auto found = ctx.translation->find("flying_object_" + std::to_string(style));
  if (found == ctx.translation->end() || found->second.empty()) return "";
  return "images/" + found->second;
}

}  // namespace boards
