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
  auto veil = tinkerloom::newRect(&layer, ctx.center_x, ctx.center_y, ctx.W_, ctx.H_);
  tinkerloom::setColor(*veil, 0, 0, 0);
  veil->alpha = 0.4;
  widgets::swallowTouches(*veil, widgets::Swallow::TouchesAndTaps);
}

}  // namespace

void loadingWindow(app::AppContext& ctx, engine::Group& layer, const nlohmann::json& params,
                   const std::string& sceneName) {
  addVeil(ctx, layer);
  showMessage(ctx, layer, ctx.text("loading2"), ctx.center_x, ctx.center_y - 40);
  // The next screen's pictures load while the window shows.
  if (ctx.preloadScene) ctx.preloadScene({sceneName});

  const nlohmann::json record = params.is_null() ? nlohmann::json::object() : params;
  const std::weak_ptr<engine::Group> weakLayer = sharedGroup(layer);
  app::AppContext* context = &ctx;
  ctx.engine->performWithDelay(loadingDelayMs(sceneName),
                               [context, weakLayer, record, sceneName](const engine::TimerEvent&) {
                                 // A screen already discarded has left by another way.
                                 auto alive = weakLayer.lock();
                                 if (!alive || alive->isRemoved()) return;
                                 flyAway(*context->engine, *alive, context->center_y - 240);
                                 if (context->changeScene) context->changeScene(record, sceneName);
                               });
}

}  // namespace boards
