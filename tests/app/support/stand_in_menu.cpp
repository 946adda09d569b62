// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/support/stand_in_menu.h"

#include "app/integrity_hash.h"
#include "tinkerloom/display_extensions.h"

namespace brind_test {

namespace {

using app::AppContext;

// Every background picture is 1365.5 × 768, cut at the sides on narrower screens.
constexpr double kBackgroundWidth = 1365.5;
constexpr double kTitleSize = 72;
constexpr double kStartSize = 48;
constexpr double kStartBelowCentre = 110;

// The way into the campaign: the next level after the verified progress (the
// campaign keeps a level past its table's end on the last one).
void addStartButton(AppContext& ctx, engine::Group& screen) {
  auto start = tinkerloom::newText(&screen, ctx.services.text("start_game"), ctx.layout.center_x,
                                   ctx.layout.center_y + kStartBelowCentre, ctx.layout.fonts.neucha,
                                   kStartSize);
  start->name = "start-button";
  tinkerloom::setColor(*start, 255, 212, 0);
  tinkerloom::addShadow(*start, 2, 2, ctx.layout.fonts.neucha, 0, 0, 0, 0.6);
  start->addTouchListener([&ctx](engine::TouchEvent& event) {
    if (event.phase != engine::TouchEvent::Phase::Ended) return true;
    const int64_t progress =
        ctx.services.hashes ? app::readLevel(*ctx.services.settings, *ctx.services.hashes) : 0;
    ctx.navigator.changeScene(nlohmann::json{{"level", progress + 1}}, "game");
    return true;
  });
}

std::shared_ptr<engine::Group> newStandInMenu(AppContext& ctx, const nlohmann::json&) {
  auto screen = tinkerloom::newGroup();
  auto background = tinkerloom::newImageRect(screen.get(), ctx.layout.image("bg1", ".jpg"),
                                             kBackgroundWidth, ctx.layout.height);
  background->x = ctx.layout.center_x;
  background->y = ctx.layout.center_y;
  background->name = "background";
  auto title = tinkerloom::newText(screen.get(), "Brindlewick HD", ctx.layout.center_x,
                                   ctx.layout.center_y, ctx.layout.fonts.neucha, kTitleSize);
  title->name = "title";
  tinkerloom::addShadow(*title, 3, 3, ctx.layout.fonts.neucha, 0, 0, 0, 0.6);
  addStartButton(ctx, *screen);
  return screen;
}

}  // namespace

void registerStandInMenu(app::SceneRegistry& registry) {
  registry.addBuilder("menu", newStandInMenu);
}

}  // namespace brind_test
