// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/loading_window.h"

#include <memory>

#include "boards/popup_layer.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/modal_backdrop.h"

namespace boards {

double loadingDelayMs(const std::string& sceneName) {
  return sceneName == "menu" ? kLoadingDelayToMenuMs : kLoadingDelayMs;
}

namespace {

// A black veil over the whole screen that takes every touch.
void addVeil(app::AppContext& ctx, engine::Group& layer) {
  auto veil = tinkerloom::newRect(&layer, ctx.layout.center_x, ctx.layout.center_y,
                                  ctx.layout.width, ctx.layout.height);
  tinkerloom::setColor(*veil, 0, 0, 0);
  veil->alpha = 0.4;
  widgets::swallowTouches(*veil, widgets::Swallow::TouchesAndTaps);
}

}  // namespace

void loadingWindow(app::AppContext& ctx, engine::Group& layer, const nlohmann::json& params,
                   const std::string& sceneName) {
  addVeil(ctx, layer);
  showMessage(ctx, layer, ctx.services.text("loading2"), ctx.layout.center_x,
              ctx.layout.center_y - 40);
  // The next screen's pictures load while the window shows.
  if (ctx.navigator.preloadScene) ctx.navigator.preloadScene({sceneName});

  const nlohmann::json record = params.is_null() ? nlohmann::json::object() : params;
  const std::weak_ptr<engine::Group> weakLayer = sharedGroup(layer);
  app::AppContext* context = &ctx;
  ctx.services.engine->performWithDelay(
      loadingDelayMs(sceneName),
      [context, weakLayer, record, sceneName](const engine::TimerEvent&) {
        // A screen already discarded has left by another way.
        auto alive = weakLayer.lock();
        if (!alive || alive->isRemoved()) return;
        flyAway(*context->services.engine, *alive, context->layout.center_y - 240);
        if (context->navigator.changeScene) context->navigator.changeScene(record, sceneName);
      });
}

}  // namespace boards
