#include "menu/level_choice.h"

#include <cmath>
#include <string>

#include "boards/level_config.h"
#include "boards/sprite_sheets.h"
#include "menu/game_type_choice.h"
#include "menu/level_pages.h"
#include "menu/menu_scene.h"
#include "tinkerloom/display_extensions.h"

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
constexpr double kCurrentBulletWidth = 26, kCurrentBulletHeight = 32;

// A slot past the last level plays as one board without a clock or lives.
boards::level_config::Level levelOf(int slot, const boards::level_config::LevelTable& table) {
  if (slot <= table.size()) return table[slot];
  return boards::level_config::Level{1, 0, 0};
}

}  // namespace

LevelChoice::LevelChoice(MenuScene& scene) : scene_(scene) {
  auto& ctx = scene.context();
  auto& view = scene.upper_filed();
  levels_ = scene.level_conf().size();
  pages_ = pageCount(levels_);
  pageWidth_ = ctx.W_;
  const int opening = openingPage(scene.current_level(), pages_);

  view.alpha = 0;
  auto title = tinkerloom::newText(&view, ctx.text("choose_level"), ctx.center_x, kTitleBelowTop,
                                   ctx.NEUCHA, kTitleSize);
  title->name = "choose_level";
  styleLabel(*title);

  engine::ScrollViewOptions options;
  options.left = kViewLeft;
  options.top = kViewTop;
  options.width = ctx.W_;
  options.height = kViewHeight;
  options.scrollWidth = ctx.W_ * pages_;
  options.scrollHeight = kViewHeight;
  options.friction = kFriction;
  options.listener = [this](const engine::ScrollEvent& event) { chooseGameListener(event); };
  scroll_ = engine::ScrollView::create(*ctx.engine, &view, std::move(options));
  rest_ = 0;

  for (int page = 1; page <= pages_; ++page) {
    for (int slot = (page - 1) * kLevelsPerPage + 1; slot <= page * kLevelsPerPage; ++slot) {
      addTile(slot);
    }
    addBullets(page);
  }
  if (opening > 0) showPage(-(opening - 1));
  fadeInView(scene);
  addMenuButton(scene);
}

LevelChoice::~LevelChoice() = default;

void LevelChoice::addTile(int slot) {
  auto& ctx = scene_.context();
  auto& content = scroll_->content();
  const SlotPlace place = slotPlace(slot, pageWidth_);
  const TileState state = tileState(slot, scene_.current_level());
  const bool holdsLevel = slot <= levels_;

  auto tile =
      tinkerloom::newImageRect(&content, ctx.image(tilePicture(state)), kTileWidth, kTileHeight);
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
                                      place.y - kNumberAbove, ctx.NEUCHA, kNumberSize);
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
  if (level.lives > 0) icon("life-" + std::to_string(level.lives), x);
  if (level.time > 0) icon("stopwatch", x - kIconSpacing);
  if (level.screens > 0) icon("screen-x" + std::to_string(level.screens), x + kIconSpacing);
}

void LevelChoice::addBullets(int page) {
  auto& ctx = scene_.context();
  auto& view = scene_.upper_filed();
  const double x =
      ctx.center_x - kBulletSpacing * pages_ / 2 + kBulletSpacing * (page - 1) + kBulletShift;
  const double y = ctx.H_ - kBulletsAboveBottom;
  auto plain =
      tinkerloom::newImageRect(&view, ctx.image("slider-page"), kBulletWidth, kBulletHeight);
  plain->x = x;
  plain->y = y;
  plain->name = "page-" + std::to_string(page);
  auto current = tinkerloom::newImageRect(&view, ctx.image("slider-cur-page"), kCurrentBulletWidth,
                                          kCurrentBulletHeight);
  current->x = x;
  current->y = y;
  current->name = "current-page-" + std::to_string(page);
  if (page != 1) current->alpha = 0;
  highlighted_.push_back(current);
}

void LevelChoice::showPage(int index) {
  auto& engine = *scene_.context().engine;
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
  showPage(settledPage(event.contentX, dragStart_, rest_, pageWidth_, pages_));
}

void LevelChoice::onTileTouch(engine::TouchEvent& event, int slot) {
  auto& engine = *scene_.context().engine;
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
      if (isPlayable(slot, levels_, scene_.current_level())) scene_.runlevel(slot);
      break;
    case Phase::Cancelled:
      engine.setFocus(nullptr, event.id);
      break;
    case Phase::Completed:
      break;
  }
}

}  // namespace menu
