// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/rules_window.h"

#include <algorithm>

#include "app/focus_ring.h"
#include "boards/game_sounds.h"
#include "boards/sprite_sheets.h"
#include "tinkerloom/display_extensions.h"
#include "tinkerloom/text_layout.h"
#include "widgets/modal_backdrop.h"
#include "widgets/title_shadows.h"

namespace boards {

namespace {

constexpr double kCloseAreaSize = 100;
constexpr const char* kInk = "4a2f1a";
constexpr const char* kModeInk = "8a3a1a";  // the mode names stand out from their lines

constexpr double kTitleSize = 46, kTitleAbove = 290;
constexpr double kHeadingSize = 32, kHeadingAbove = 228;
constexpr double kColumnWidth = 400, kColumnLeft = 420, kColumnGap = 20;
constexpr double kParagraphSize = 25, kParagraphLine = 31, kParagraphGap = 14;
constexpr double kModeNameSize = 27, kModeNameLine = 30;
constexpr double kModeLineSize = 23, kModeLine = 27, kModeGap = 10;
constexpr double kWordGap = 0.28;  // of the text size, between two words

// The picture: two stones of one category, the second just tapped (raised,
// amber) under a pointing hand, and the pop-up naming their category.
constexpr double kStoneScale = 0.62, kStoneAbove = 168, kStoneDx = 95;
constexpr double kSelectedRise = 1.05;
constexpr double kPopupScale = 0.44, kPopupAbove = 92;
constexpr double kHandDx = 52, kHandBelow = 0;
constexpr double kTextTop = 40;  // the first paragraph's top, above the centre

struct Mode {
  const char* name;  // the mode's own name, as the game-type choice writes it
  const char* line;
};
constexpr Mode kModes[] = {{"campaign", "rules_game"},
                           {"relax", "rules_relax"},
                           {"zen", "rules_zen"},
                           {"2players_error", "rules_versusmistake"},
                           {"2players_time", "rules_versustime"}};

std::shared_ptr<tinkerloom::Text> inkText(app::AppContext& ctx, engine::Group& parent,
                                          const std::string& text, double size, double x, double y,
                                          const char* ink = kInk) {
  auto line = tinkerloom::newText(&parent, text, x, y, ctx.layout.fonts.neucha, size);
  tinkerloom::setHexColor(*line, ink);
  return line;
}

// `text` wrapped to the column from its top-left corner; returns the bottom.
double paragraph(app::AppContext& ctx, engine::Group& parent, const std::string& name,
                 const std::string& text, double left, double top, double size, double lineHeight) {
  auto group = tinkerloom::newGroup(&parent);
  group->name = name;
  group->x = left;
  group->y = top;
  tinkerloom::TextBreakerParams params;
  params.size = size;
  params.font = ctx.layout.fonts.neucha;
  params.color = kInk;
  params.width = kColumnWidth;
  params.lineheight = lineHeight;
  params.wordspacing = kWordGap * size;
  params.align = "left";
  const auto words = tinkerloom::textBreaker(text, *group, params);
  double lastLine = 0;
  for (const auto& word : words) lastLine = std::max(lastLine, word->inity);
  return top + lastLine + lineHeight;
}

std::vector<engine::SpriteSequence> stoneLook() {
  return {sheets::frameSequence(sheets::stone(), "normal", "stone-def")};
}

void stoneWithWord(app::AppContext& ctx, engine::Group& parent, const std::string& key, double x,
                   double y, bool tapped) {
  auto stone = engine::newSprite(&parent, sheets::stone().open(ctx.layout.graphicsX2), stoneLook());
  stone->x = x;
  stone->y = y;
  stone->blendMode = engine::BlendMode::Multiply;
  stone->xScale = stone->yScale = kStoneScale * (tapped ? kSelectedRise : 1);
  stone->name = "rules-stone";
  auto word = tinkerloom::newText(&parent, ctx.services.text(key), x, y - 6,
                                  ctx.layout.fonts.neucha, 32 * kStoneScale);
  // The board's word colours: normal, and the amber of a selected stone.
  if (tapped) {
    tinkerloom::setColor(*word, 236, 182, 0);
  } else {
    tinkerloom::setColor(*word, 227, 224, 191);
  }
  word->name = "rules-word";
}

void drawPicture(app::AppContext& ctx, engine::Group& window, double centreX) {
  const double y = ctx.layout.center_y - kStoneAbove;
  stoneWithWord(ctx, window, "rules_example_1", centreX - kStoneDx, y, false);
  stoneWithWord(ctx, window, "rules_example_2", centreX + kStoneDx, y, true);
  auto hand = tinkerloom::newImageRect(&window, ctx.layout.image("guide-hand"), 64, 80);
  hand->anchorY = 0;  // the fingertip
  hand->x = centreX + kStoneDx + kHandDx;
  hand->y = y + kHandBelow;
  hand->name = "rules-hand";

  const double popupY = ctx.layout.center_y - kPopupAbove;
  auto popup = tinkerloom::newImageRect(&window, ctx.layout.image("popup-window"),
                                        506 * kPopupScale, 172 * kPopupScale);
  popup->x = centreX;
  popup->y = popupY;
  popup->name = "rules-popup";
  auto category = inkText(ctx, window, ctx.services.text("rules_example_category"),
                          42 * kPopupScale, centreX, popupY - 10 * kPopupScale, "000000");
  category->name = "rules-category";
}

void drawPairs(app::AppContext& ctx, engine::Group& window) {
  const double left = ctx.layout.center_x - kColumnLeft;
  const double centre = left + kColumnWidth / 2;
  auto heading = inkText(ctx, window, ctx.services.text("rules_pairs"), kHeadingSize, centre,
                         ctx.layout.center_y - kHeadingAbove);
  heading->name = "rules-pairs-heading";
  drawPicture(ctx, window, centre);
  double top = ctx.layout.center_y - kTextTop;
  for (const char* key : {"rules_pair", "rules_any", "rules_strand"}) {
    top = paragraph(ctx, window, key, ctx.services.text(key), left, top, kParagraphSize,
                    kParagraphLine) +
          kParagraphGap;
  }
}

void drawModes(app::AppContext& ctx, engine::Group& window) {
  const double left = ctx.layout.center_x + kColumnGap;
  auto heading = inkText(ctx, window, ctx.services.text("rules_modes"), kHeadingSize,
                         left + kColumnWidth / 2, ctx.layout.center_y - kHeadingAbove);
  heading->name = "rules-modes-heading";
  double top = ctx.layout.center_y - kHeadingAbove + kHeadingSize;
  for (const auto& mode : kModes) {
    auto name = inkText(ctx, window, ctx.services.text(mode.name), kModeNameSize, left,
                        top + kModeNameLine / 2, kModeInk);
    tinkerloom::setReferencePoint(*name, "center-left");
    name->x = left;
    name->name = std::string("rules-mode-") + mode.name;
    top = paragraph(ctx, window, mode.line, ctx.services.text(mode.line), left, top + kModeNameLine,
                    kModeLineSize, kModeLine) +
          kModeGap;
  }
}

}  // namespace

std::shared_ptr<engine::Group> showRulesWindow(app::AppContext& ctx, engine::Group& layer,
                                               int64_t soundFlag, std::function<void()> onClosed) {
  auto window = tinkerloom::newGroup(&layer);
  window->name = "rules-window";
  auto overlay = widgets::addOverlay(ctx, *window, "rules-overlay", widgets::Swallow::Touches);
  sound_click(ctx, soundFlag);
  auto picture = tinkerloom::newImageRect(window.get(), ctx.layout.image("rules-window"),
                                          kRulesWindowWidth, kRulesWindowHeight);
  picture->x = ctx.layout.center_x;
  picture->y = ctx.layout.center_y;
  picture->name = "rules-window-picture";
  auto title = inkText(ctx, *window, ctx.services.text("game_rules"), kTitleSize,
                       ctx.layout.center_x, ctx.layout.center_y - kTitleAbove);
  title->name = "rules-title";
  widgets::shadowWindowTitle(*title);
  drawPairs(ctx, *window);
  drawModes(ctx, *window);

  auto close =
      tinkerloom::newRect(window.get(), ctx.layout.center_x + kRulesCloseDx,
                          ctx.layout.center_y - kRulesCloseUp, kCloseAreaSize, kCloseAreaSize);
  close->alpha = 0;
  close->isHitTestable = true;
  close->name = "rules-close";
  std::weak_ptr<engine::Group> weak = window;
  close->addTouchListener([weak, soundFlag, onClosed, &ctx](engine::TouchEvent& event) {
    if (event.phase != engine::TouchEvent::Phase::Ended) return true;
    auto shown = weak.lock();
    if (!shown) return true;
    sound_click(ctx, soundFlag);
    shown->removeSelf();
    if (onClosed) onClosed();
    return true;
  });
  std::weak_ptr<engine::DisplayObject> closeAt = close;
  app::joinWindowKeys(
      ctx, *overlay, *window,
      [closeAt] {
        std::vector<engine::ObjectPtr> targets;
        if (auto shown = closeAt.lock()) targets.push_back(shown);
        return targets;
      },
      closeAt);
  return window;
}

std::vector<std::string> rulesWindowPictures(const app::AppContext& ctx) {
  return {widgets::kOverlayPicture, ctx.layout.image("rules-window"),
          sheets::stone().open(ctx.layout.graphicsX2)->file, ctx.layout.image("guide-hand"),
          ctx.layout.image("popup-window")};
}

}  // namespace boards
