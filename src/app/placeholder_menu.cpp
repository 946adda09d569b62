#include "app/placeholder_menu.h"

#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

// Every background picture is 1365.5 × 768, cut at the sides on narrower screens.
constexpr double kBackgroundWidth = 1365.5;
constexpr double kTitleSize = 72;

std::shared_ptr<engine::Group> newPlaceholderMenu(AppContext& ctx, const nlohmann::json&) {
  auto screen = tinkerloom::newGroup();
  auto background =
      tinkerloom::newImageRect(screen.get(), ctx.image("bg1", ".jpg"), kBackgroundWidth, ctx.H_);
  background->x = ctx.center_x;
  background->y = ctx.center_y;
  background->name = "background";
  auto title = tinkerloom::newText(screen.get(), "Brindlewick HD", ctx.center_x, ctx.center_y,
                                   ctx.NEUCHA, kTitleSize);
  title->name = "title";
  tinkerloom::addShadow(*title, 3, 3, ctx.NEUCHA, 0, 0, 0, 0.6);
  return screen;
}

}  // namespace

void registerPlaceholderMenu(SceneRegistry& registry) {
  registry.addBuilder("menu", newPlaceholderMenu);
}

}  // namespace app
