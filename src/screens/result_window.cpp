// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/result_window.h"

#include <algorithm>

#include "app/focus_ring.h"
#include "app/key_router.h"
#include "boards/popup_layer.h"
#include "boards/sprite_sheets.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/title_shadows.h"

namespace screens {

namespace {

constexpr double kLineGap = 62;           // between the centres of two lines
constexpr double kFirstLineOffset = -95;  // from the panel's centre
constexpr double kButtonOffsetY = 88;
// Two 0.9-scale buttons side by side, each a few units clear of the dashed
// frame and of each other.
constexpr double kButtonSpacing = 230;
constexpr double kTextMargin = 24;   // each side, inside the panel
constexpr double kMarkOffsetY = 22;  // from the panel's centre: under the second line
constexpr double kMarkSize = 28;

// Long reasons in a long language still stay inside the panel.
void fitWidth(tinkerloom::Text& text, double width) {
  // Only ever shrinks: a 500-unit line in a 400-unit space is scaled to 0.8, a shorter one keeps
  // its size.
  if (text.width() > width) tinkerloom::setScale(text, width / text.width());
}

}  // namespace

std::string newRecordMark(const app::AppContext& ctx, const std::vector<std::string>& beaten) {
  if (beaten.empty()) return {};
  std::string mark =
      ctx.services.text(beaten.size() == 1 ? "new_record_named" : "new_records_named");
  for (size_t i = 0; i < beaten.size(); ++i) {
    if (i > 0) mark += ", ";
    mark += ctx.services.text(beaten[i]);
  }
  return mark + "!";
}

std::shared_ptr<engine::Group> addWindowButton(app::AppContext& ctx, engine::Group& parent,
                                               const WindowButton& button, double x, double y,
                                               double scale) {
  auto group = tinkerloom::newGroup(&parent);
  const auto& sheet = boards::sheets::buttons();
  auto sprite = engine::newSprite(group.get(), sheet.open(ctx.layout.graphicsX2),
                                  {boards::sheets::frameSequence(sheet, "def", "def-button")});
  sprite->x = x;
  sprite->y = y;
  sprite->xScale = sprite->yScale = scale;
  sprite->name = button.name;
  sprite->fields["enabled"] = button.enabled;
  auto label = tinkerloom::newText(group.get(), button.label, x, y, ctx.layout.fonts.neucha,
                                   kWindowButtonTextSize * scale / kWindowButtonScale);
  // Dark on the light parchment of the button face.
  tinkerloom::setColor(*label, 60, 36, 16);
  if (!button.enabled) group->alpha = kDimmedAlpha;
  const auto action = button.action;
  const bool enabled = button.enabled;
  sprite->addTouchListener([action, enabled](engine::TouchEvent& event) {
    if (event.phase == engine::TouchEvent::Phase::Ended && enabled && action) action();
    return true;
  });
  return group;
}

std::shared_ptr<engine::Group> showResultWindow(app::AppContext& ctx, engine::Group& layer,
                                                const ResultWindow& window) {
  auto group = tinkerloom::newGroup(&layer);
  group->name = window.name;
  // Added to what the group holds already: its press lock lives there too.
  for (const auto& [key, value] : window.fields.items()) group->fields[key] = value;
  auto panel = tinkerloom::newImageRect(group.get(), ctx.layout.image("small-window"), kPanelWidth,
                                        kPanelHeight);
  panel->x = ctx.layout.center_x;
  panel->y = window.centerY;
  panel->name = "panel";
  if (window.fadeIn) {
    group->alpha = 0;
    ctx.services.engine->to(group, {{"alpha", 1}}, boards::tweenOver(kPanelFadeInMs));
  }

  const double firstLine = window.lines.size() == 1 && !window.content
                               ? window.centerY - kLineGap / 2
                               : window.centerY + kFirstLineOffset;
  for (size_t i = 0; i < window.lines.size(); ++i) {
    const auto& line = window.lines[i];
    auto text = tinkerloom::newText(group.get(), line.text, ctx.layout.center_x,
                                    firstLine + static_cast<double>(i) * kLineGap,
                                    ctx.layout.fonts.neucha, line.size);
    tinkerloom::setColor(*text, 0, 0, 0);
    text->name = "line-" + std::to_string(i + 1);
    fitWidth(*text, kPanelWidth - 2 * kTextMargin);
    if (i == 0) widgets::shadowWindowTitle(*text);
  }

  if (!window.mark.empty()) {
    auto mark =
        tinkerloom::newText(group.get(), window.mark, ctx.layout.center_x,
                            window.centerY + kMarkOffsetY, ctx.layout.fonts.neucha, kMarkSize);
    tinkerloom::setColor(*mark, 150, 40, 20);
    mark->name = window.markName;
    fitWidth(*mark, kPanelWidth - 2 * kTextMargin);
  }

  const double count = static_cast<double>(window.buttons.size());
  std::vector<std::weak_ptr<engine::DisplayObject>> enabled, controls;
  if (window.content) {
    for (const auto& control : window.content(*group)) controls.push_back(control);
  }
  std::weak_ptr<engine::DisplayObject> back, preferred;
  for (size_t i = 0; i < window.buttons.size(); ++i) {
    const double offset = (static_cast<double>(i) - (count - 1) / 2) * kButtonSpacing;
    const auto& button = window.buttons[i];
    auto drawn = addWindowButton(ctx, *group, button, ctx.layout.center_x + offset,
                                 window.centerY + kButtonOffsetY);
    auto sprite = drawn->shared(drawn->child(0));
    if (button.enabled) enabled.push_back(sprite);
    if (button.name == window.backButton) back = sprite;
    const bool named = !window.enterButton.empty() && button.name == window.enterButton;
    if (button.enabled && (named || (window.enterButton.empty() && preferred.expired())))
      preferred = sprite;
  }
  // The buttons first: the ring's first stop is what a window is mostly for.
  enabled.insert(enabled.end(), controls.begin(), controls.end());
  auto targets = [enabled] {
    std::vector<engine::ObjectPtr> targets;
    for (const auto& weak : enabled) {
      if (auto button = weak.lock()) targets.push_back(button);
    }
    return targets;
  };
  app::joinWindowKeys(ctx, *group, *group, targets, back, window.backActions, preferred);
  return group;
}

}  // namespace screens
