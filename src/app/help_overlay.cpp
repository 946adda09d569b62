#include "app/help_overlay.h"

#include <string>

#include "app/app_context.h"
#include "app/key_bindings.h"
#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

constexpr double kPanelWidth = 860, kRowHeight = 36, kTitleSize = 44, kRowSize = 28;
constexpr double kTitleRoom = 90, kBottomRoom = 40, kKeysColumn = 250, kColumnGap = 30;

}  // namespace

std::shared_ptr<engine::Group> showHelpOverlay(AppContext& ctx) {
  auto& stage = ctx.services.engine->stage();
  auto overlay = tinkerloom::newGroup(&stage);
  overlay->name = "help-overlay";
  auto dim = tinkerloom::newRect(overlay.get(), ctx.layout.center_x, ctx.layout.center_y,
                                 ctx.layout.width, ctx.layout.height);
  dim->fill = engine::Color{0, 0, 0, 0.55};
  dim->name = "help-dim";
  std::weak_ptr<engine::Group> weak = overlay;
  dim->addTouchListener([weak](engine::TouchEvent& event) {
    if (event.phase == engine::TouchEvent::Phase::Ended) {
      if (auto shown = weak.lock()) shown->removeSelf();
    }
    return true;
  });

  const auto& bindings = keyBindings();
  const double height =
      kTitleRoom + kRowHeight * static_cast<double>(bindings.size()) + kBottomRoom;
  auto panel = tinkerloom::newRoundedRect(overlay.get(), ctx.layout.center_x, ctx.layout.center_y,
                                          kPanelWidth, height, 18);
  panel->fill = engine::Color{0.12, 0.1, 0.08, 0.92};
  panel->strokeColor = engine::Color{0.9, 0.85, 0.7, 1};
  panel->strokeWidth = 2;
  panel->name = "help-panel";

  const bool ru = ctx.services.lang == "ru";
  const double top = ctx.layout.center_y - height / 2;
  auto title = tinkerloom::newText(overlay.get(), ru ? "Клавиши" : "Keys", ctx.layout.center_x,
                                   top + kTitleRoom / 2, ctx.layout.fonts.neucha, kTitleSize);
  title->name = "help-title";
  tinkerloom::setColor(*title, 255, 255, 255);

  const double left = ctx.layout.center_x - kPanelWidth / 2 + kColumnGap;
  double y = top + kTitleRoom + kRowHeight / 2;
  for (const auto& binding : bindings) {
    auto keys =
        tinkerloom::newText(overlay.get(), std::string(ru ? binding.shownRu : binding.shownEn),
                            left, y, ctx.layout.fonts.neucha, kRowSize);
    keys->anchorX = 0;
    tinkerloom::setColor(*keys, 255, 212, 0);
    keys->name = "help-keys";
    auto what = tinkerloom::newText(overlay.get(), std::string(ru ? binding.ru : binding.en),
                                    left + kKeysColumn, y, ctx.layout.fonts.neucha, kRowSize);
    what->anchorX = 0;
    tinkerloom::setColor(*what, 240, 236, 220);
    what->name = "help-action";
    y += kRowHeight;
  }
  return overlay;
}

}  // namespace app
