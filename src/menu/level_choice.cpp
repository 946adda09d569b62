// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/level_choice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/device_identity.h"
#include "boards/level_config.h"
#include "boards/sprite_sheets.h"
#include "menu/game_type_choice.h"
#include "menu/level_pages.h"
#include "menu/menu_scene.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/title_shadows.h"

namespace menu {

namespace {

constexpr double kTitleSize = 48, kTitleBelowTop = 60;
constexpr double kViewLeft = 9, kViewTop = 126, kViewHeight = 500;
constexpr double kFriction = 0.2;
constexpr double kTileWidth = 161, kTileHeight = 170;
constexpr double kIconsBelow = 35, kIconSpacing = 40;
constexpr double kNumberSize = 57, kNumberAbove = 28;
constexpr double kBulletSpacing = 20, kBulletShift = 12, kBulletsAboveBottom = 100;
constexpr double kBulletWidth = 16, kBulletHeight = 19;
constexpr double kPageArrowInset = 34, kPageArrowRadius = 26, kPageArrowSize = 56;
constexpr double kCurrentBulletWidth = 26, kCurrentBulletHeight = 32;

// A slot past the last level plays as one board without a clock or lives.
boards::level_config::Level levelOf(int slot, const boards::level_config::LevelTable& table) {
  // Slots count from 1, so the slot equal to size() is still a level of the table.
  if (slot <= table.size()) return table[slot];
  return boards::level_config::Level{1, 0, 0};
}

constexpr const char* kPagePicture = "slider-page";
constexpr const char* kCurrentPagePicture = "slider-cur-page";

}  // namespace

std::vector<std::string> levelChoicePictures(const app::AppContext& ctx) {
  std::vector<std::string> files;
  for (const TileState state : {TileState::Completed, TileState::Current, TileState::Locked}) {
    files.push_back(ctx.layout.image(tilePicture(state)));
  }
  files.push_back(ctx.layout.image(kPagePicture));
  files.push_back(ctx.layout.image(kCurrentPagePicture));
  files.push_back(boards::sheets::icons().open(ctx.layout.graphicsX2)->file);
  files.push_back(menuButtonPicture(ctx));
  return files;
}

LevelChoice::LevelChoice(MenuScene& scene) : scene_(scene) {
  auto& ctx = scene.context();
  auto& view = scene.viewLayer();
  levels_ = scene.level_conf().size();
  pages_ = pageCount(levels_);
  pageWidth_ = ctx.layout.width;
  const int opening = openingPage(scene.current_level(), pages_);

  view.alpha = 0;
  auto title = tinkerloom::newText(&view, ctx.services.text("choose_level"), ctx.layout.center_x,
                                   kTitleBelowTop, ctx.layout.fonts.neucha, kTitleSize);
  title->name = "choose_level";
  tinkerloom::setColor(*title, 255, 255, 255);
  widgets::shadowSkyHeading(*title);

  engine::ScrollViewOptions options;
  options.left = kViewLeft;
  options.top = kViewTop;
  options.width = ctx.layout.width;
  options.height = kViewHeight;
  options.scrollWidth = ctx.layout.width * pages_;
  options.scrollHeight = kViewHeight;
  options.friction = kFriction;
  options.listener = [this](const engine::ScrollEvent& event) { chooseGameListener(event); };
  scroll_ = engine::ScrollView::create(*ctx.services.engine, &view, std::move(options));
  rest_ = 0;

  for (int page = 1; page <= pages_; ++page) {
    for (int slot = (page - 1) * kLevelsPerPage + 1; slot <= page * kLevelsPerPage; ++slot) {
      addTile(slot);
    }
    addBullets(page);
  }
  if (opening > 0) showPage(-(opening - 1));
  if (app::isDesktop(app::platformFromName(ctx.services.platformName))) addPageArrows();
  fadeInView(scene);
  addMenuButton(scene);
}

// Two small arrows at the sides of the pages: a mouse has no swipe.
void LevelChoice::addPageArrows() {
  auto& ctx = scene_.context();
  auto& view = scene_.viewLayer();
  const double y = kViewTop + kViewHeight / 2;
  for (const int way : {-1, 1}) {
    auto arrow = tinkerloom::newGroup(&view);
    arrow->name = way < 0 ? "page-back" : "page-forward";
    arrow->x = way < 0 ? kPageArrowInset : ctx.layout.width - kPageArrowInset;
    arrow->y = y;
    auto face = tinkerloom::newCircle(arrow.get(), 0, 0, kPageArrowRadius);
    face->fill = engine::Color{0.1, 0.08, 0.05, 0.5};
    face->strokeColor = engine::Color{1, 1, 1, 0.8};
    face->strokeWidth = 2;
    auto sign = tinkerloom::newText(arrow.get(), way < 0 ? "\u2039" : "\u203a", 0, -6,
                                    ctx.layout.fonts.neucha, kPageArrowSize);
    tinkerloom::setColor(*sign, 255, 255, 255);
    face->addTouchListener([self = std::weak_ptr<LevelChoice*>(self_), way](engine::TouchEvent& e) {
      if (e.phase == engine::TouchEvent::Phase::Ended) {
        if (auto choice = self.lock()) (*choice)->turnPage(way);
      }
      return true;
    });
  }
}

int LevelChoice::shownPage() const {
  // The offset is 0 on page 1 and falls by one width per page: with a width of 1024, -2048 gives
  // page 3. Rounding absorbs small fractions.
  return static_cast<int>(std::lround(-rest_ / pageWidth_)) + 1;
}

void LevelChoice::turnPage(int pages) {
  // Turning back on the first page or forward on the last clamps to the page already shown, and
  // then no fade or scroll is started.
  const int page = std::clamp(shownPage() + pages, 1, pages_);
  if (page != shownPage()) showPage(-(page - 1));
}

std::vector<engine::ObjectPtr> LevelChoice::keyTargets() const {
  std::vector<engine::ObjectPtr> targets;
  const int page = shownPage();
  for (const auto& child : scroll_->content().children()) {
    const int slot = child->fields.value("slot", 0);
    if (slot > (page - 1) * kLevelsPerPage && slot <= page * kLevelsPerPage) {
      targets.push_back(child);
    }
  }
  for (const auto& child : scene_.viewLayer().children()) {
    if (child->name == "menu-button") targets.push_back(child);
  }
  return targets;
}

// Page keys turn the page directly. Left and Right do so only from the outermost column of the
// focused tile's page; otherwise the focus ring handles the action.
bool LevelChoice::keyAction(app::Action action, app::FocusRing& ring) {
  if (action == app::Action::PageBack || action == app::Action::PageForward) {
    turnPage(action == app::Action::PageBack ? -1 : 1);
    return true;
  }
  const int way = action == app::Action::Left ? -1 : action == app::Action::Right ? 1 : 0;
  const auto* focused = ring.focused();
  // The slot is 0 when nothing is focused, the ring is hidden or the focus is on something other
  // than a tile.
  const int slot = focused && ring.isShown() ? focused->fields.value("slot", 0) : 0;
  // Slot 1 merely stands in to give slotPlace a valid argument; with slot 0 the result is not
  // acted on.
  const SlotPlace place = slotPlace(slot > 0 ? slot : 1, pageWidth_);
  const bool atEdge = (way < 0 && place.column == 1) || (way > 0 && place.column == kColumns);
  if (slot == 0 || !atEdge) return ring.handle(action);
  const int before = shownPage();
  turnPage(way);
  // There is no page on that side: the key counts as handled and the focus stays.
  if (shownPage() == before) return true;
  // The same row, entered from the side the player came from.
  const int column = way > 0 ? 1 : kColumns;
  // Going right from row 2 of page 1 gives kLevelsPerPage + kColumns + 1, the first tile of row 2
  // on page 2. Pages are always filled, so that tile exists.
  const int target = (shownPage() - 1) * kLevelsPerPage + (place.row - 1) * kColumns + column;
  for (const auto& child : scroll_->content().children()) {
    if (child->fields.value("slot", 0) == target) ring.focus(child);
  }
  return true;
}

LevelChoice::~LevelChoice() = default;

void LevelChoice::addTile(int slot) {
  auto& ctx = scene_.context();
  auto& content = scroll_->content();
  const SlotPlace place = slotPlace(slot, pageWidth_);
  const TileState state = tileState(slot, scene_.current_level());
  const bool holdsLevel = slot <= levels_;

  auto tile = tinkerloom::newImageRect(&content, ctx.layout.image(tilePicture(state)), kTileWidth,
                                       kTileHeight);
  tile->x = place.x;
  tile->y = place.y;
  tile->name = "level-" + std::to_string(slot);
  tile->fields["slot"] = slot;
  if (!holdsLevel) tile->alpha = kEmptySlotAlpha;
  tile->addTouchListener(
      [self = std::weak_ptr<LevelChoice*>(self_), slot](engine::TouchEvent& event) {
        if (auto choice = self.lock()) (*choice)->onTileTouch(event, slot);
        return true;
      });

  if (state != TileState::Locked) addIcons(content, place.x, place.y, slot);
  if (holdsLevel) {
    auto number = tinkerloom::newText(&content, std::to_string(slot), place.x,
                                      place.y - kNumberAbove, ctx.layout.fonts.neucha, kNumberSize);
    number->name = "level-number-" + std::to_string(slot);
    styleLabel(*number);
  }
}

void LevelChoice::addIcons(engine::Group& content, double x, double y, int slot) {
  const auto level = levelOf(slot, scene_.level_conf());
  const auto& sheet = boards::sheets::icons();
  auto icon = [&](const std::string& frame, double iconX) {
    auto sprite = engine::newSprite(&content, scene_.iconSheet(),
                                    {boards::sheets::frameSequence(sheet, frame, frame)});
    sprite->x = iconX;
    sprite->y = y + kIconsBelow;
    sprite->name = "level-" + std::to_string(slot) + "-" + frame;
  };
  // Lives sit in the middle, the stopwatch 40 to the left and the screen count 40 to the right. A
  // value of 0 leaves its place empty; the others do not close up.
  if (level.lives > 0) icon("life-" + std::to_string(level.lives), x);
  if (level.time > 0) icon("stopwatch", x - kIconSpacing);
  if (level.screens > 0) icon("screen-x" + std::to_string(level.screens), x + kIconSpacing);
}

void LevelChoice::addBullets(int page) {
  auto& ctx = scene_.context();
  auto& view = scene_.viewLayer();
  const double x = ctx.layout.center_x - kBulletSpacing * pages_ / 2 + kBulletSpacing * (page - 1) +
                   kBulletShift;
  const double y = ctx.layout.height - kBulletsAboveBottom;
  auto plain =
      tinkerloom::newImageRect(&view, ctx.layout.image(kPagePicture), kBulletWidth, kBulletHeight);
  plain->x = x;
  plain->y = y;
  plain->name = "page-" + std::to_string(page);
  auto current = tinkerloom::newImageRect(&view, ctx.layout.image(kCurrentPagePicture),
                                          kCurrentBulletWidth, kCurrentBulletHeight);
  current->x = x;
  current->y = y;
  current->name = "current-page-" + std::to_string(page);
  if (page != 1) current->alpha = 0;
  highlighted_.push_back(current);
}

void LevelChoice::showPage(int index) {
  auto& engine = *scene_.context().services.engine;
  const int shown = -index + 1;
  for (int page = 1; page <= pages_; ++page) {
    auto& bullet = highlighted_[page - 1];
    engine.transitions().cancelObject(bullet.get());
    engine::TweenOptions fade;
    if (page == shown) {
      fade.delay = kBulletFadeInDelayMs;
      fade.time = kBulletFadeInMs;
      engine.to(bullet, {{"alpha", 1}}, fade);
    } else {
      fade.time = kBulletFadeOutMs;
      engine.to(bullet, {{"alpha", 0}}, fade);
    }
  }
  rest_ = index * pageWidth_;
  scroll_->scrollToPosition(rest_, kPageScrollMs);
}

void LevelChoice::chooseGameListener(const engine::ScrollEvent& event) {
  if (event.phase == engine::ScrollEvent::Phase::Began) dragStart_ = event.contentX;
  if (event.phase != engine::ScrollEvent::Phase::Ended) return;
  // Called even when the page stays the same, so that content dragged a little way returns to
  // rest.
  showPage(settledPage(event.contentX, dragStart_, rest_, pageWidth_, pages_));
}

void LevelChoice::onTileTouch(engine::TouchEvent& event, int slot) {
  auto& engine = *scene_.context().services.engine;
  using Phase = engine::TouchEvent::Phase;
  switch (event.phase) {
    case Phase::Began:
      // Keep the touch while it stays a tap, wherever the finger wanders.
      if (event.target) engine.setFocus(event.target, event.id);
      break;
    case Phase::Moved:
      if (std::abs(event.x - event.xStart) > kDragHandOff ||
          std::abs(event.y - event.yStart) > kDragHandOff) {
        scroll_->takeFocus(event);
      }
      break;
    case Phase::Ended:
      engine.setFocus(nullptr, event.id);
      if (isPlayable(slot, levels_, scene_.current_level())) scene_.startLevel(slot);
      break;
    case Phase::Cancelled:
      engine.setFocus(nullptr, event.id);
      break;
    case Phase::Completed:
      break;
  }
}

}  // namespace menu
