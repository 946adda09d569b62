// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_overlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/key_bindings.h"
#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

constexpr double kPanelWidth = 860, kRowHeight = 36, kTitleSize = 44, kRowSize = 28;
constexpr double kTitleRoom = 90, kBottomRoom = 40, kKeysColumn = 250, kColumnGap = 30;
constexpr double kScreenMargin = 12;  // above and below the panel

struct Row {
  std::string keys, what;
};

std::vector<Row> rowsIn(const std::string& lang) {
  const bool ru = lang == "ru";
  std::vector<Row> rows;
  for (const auto& binding : keyBindings()) {
    rows.push_back({std::string(ru ? binding.shownRu : binding.shownEn),
                    std::string(ru ? binding.ru : binding.en)});
  }
  for (const auto& note : otherKeys()) {
    rows.push_back(
        {std::string(ru ? note.shownRu : note.shownEn), std::string(ru ? note.ru : note.en)});
  }
  return rows;
}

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

  const auto rows = rowsIn(ctx.services.lang);
  // Every key on one panel: the rows close up a little rather than run off
  // a short screen.
  const double count = static_cast<double>(rows.size());
  const double rowHeight = std::min(
      kRowHeight, (ctx.layout.height - 2 * kScreenMargin - kTitleRoom - kBottomRoom) / count);
  const double height = kTitleRoom + rowHeight * count + kBottomRoom;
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
  double y = top + kTitleRoom + rowHeight / 2;
  for (const auto& row : rows) {
    auto keys =
        tinkerloom::newText(overlay.get(), row.keys, left, y, ctx.layout.fonts.neucha, kRowSize);
    keys->anchorX = 0;
    tinkerloom::setColor(*keys, 255, 212, 0);
    keys->name = "help-keys";
    auto what = tinkerloom::newText(overlay.get(), row.what, left + kKeysColumn, y,
                                    ctx.layout.fonts.neucha, kRowSize);
    what->anchorX = 0;
    tinkerloom::setColor(*what, 240, 236, 220);
    what->name = "help-action";
    y += rowHeight;
  }
  return overlay;
}

}  // namespace app
