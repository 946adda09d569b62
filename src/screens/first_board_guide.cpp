// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/first_board_guide.h"

#include <algorithm>

#include "screens/board_screen.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

namespace {

constexpr double kHandWidth = 64, kHandHeight = 80;
constexpr double kHandDx = 60, kHandDy = 8;  // the fingertip, from the stone's centre
constexpr double kFrameWidth = 250, kFrameHeight = 92, kFrameRadius = 22;
constexpr double kNoteSize = 26, kNoteHeight = 46, kNotePadding = 24, kNoteRadius = 16;
constexpr double kNoteGap = 12;  // from the screen's edges

}  // namespace

std::optional<std::pair<int, int>> FirstBoardGuide::pickPair(const boards::BoardTiles& tiles) {
  for (int a = 1; a <= boards::kBoardTiles; ++a) {
    const auto& first = tiles[boards::slotOf(a)];
    if (!first.active || !first.sprite) continue;
    for (int b = a + 1; b <= boards::kBoardTiles; ++b) {
      const auto& second = tiles[boards::slotOf(b)];
      if (second.active && second.sprite && second.correct_cat == first.correct_cat) {
        return std::pair{a, b};
      }
    }
  }
  return std::nullopt;
}

FirstBoardGuide::FirstBoardGuide(app::AppContext& ctx, engine::Group& layer,
                                 std::pair<int, int> pair)
    : ctx_(ctx), pair_(pair) {
  group_ = tinkerloom::newGroup(&layer);
  group_->name = "first-board-guide";
  group_->fields["tiles"] = {pair.first, pair.second};
  for (const int tile : {pair.first, pair.second}) {
    const auto [x, y] = tileCentre(ctx_, tile);
    auto frame =
        tinkerloom::newRoundedRect(group_.get(), x, y, kFrameWidth, kFrameHeight, kFrameRadius);
    frame->fill = engine::Color{1, 0.95, 0.75, 0.12};
    frame->strokeColor = engine::Color{1, 0.95, 0.75, 0.95};
    frame->strokeWidth = 4;
    frame->name = "guide-frame-" + std::to_string(tile);
    frame->fields["tile"] = tile;
  }

  note_ = tinkerloom::newGroup(group_.get());
  note_->name = "guide-note";
  auto text = tinkerloom::newText(note_.get(), ctx_.services.text("guide_pair"), 0, 0,
                                  ctx_.layout.fonts.neucha, kNoteSize);
  tinkerloom::setColor(*text, 255, 246, 220);
  text->name = "guide-text";
  noteWidth_ = text->width() + 2 * kNotePadding;
  auto plate = tinkerloom::newRoundedRect(note_.get(), 0, 0, noteWidth_, kNoteHeight, kNoteRadius);
  plate->fill = engine::Color{0.16, 0.1, 0.05, 0.88};
  plate->strokeColor = engine::Color{1, 0.95, 0.75, 0.9};
  plate->strokeWidth = 2;
  note_->toBack(plate.get());

  hand_ = tinkerloom::newImageRect(group_.get(), ctx_.layout.image("guide-hand"), kHandWidth,
                                   kHandHeight);
  hand_->anchorY = 0;  // the fingertip
  hand_->name = "guide-hand";
  pointAt(pair.first);
}

FirstBoardGuide::~FirstBoardGuide() {
  if (group_) group_->removeSelf();
}

void FirstBoardGuide::pointAt(int tile) {
  const auto [x, y] = tileCentre(ctx_, tile);
  hand_->x = x + kHandDx;
  hand_->y = y + kHandDy;
  group_->fields["next"] = tile;
  // The note lies on the seam between two rows, where it hides no word: the
  // one above the stone, or in the top rows the one below the hand.
  const double width = noteWidth_;
  const bool below = y < ctx_.layout.center_y - kFieldRaise;
  note_->y = below ? y + 1.5 * kRowSpacing : y - kRowSpacing / 2;
  note_->x = std::clamp(x, width / 2 + kNoteGap, ctx_.layout.width - width / 2 - kNoteGap);
}

void FirstBoardGuide::setVisible(bool visible) {
  if (group_) group_->isVisible = visible;
}

bool FirstBoardGuide::follow(const boards::BoardTiles& tiles, int selected) {
  if (!group_) return false;
  const bool pairMade = std::any_of(tiles.begin(), tiles.end(), [](const boards::Tile& tile) {
    return tile.sprite && !tile.active;
  });
  if (pairMade) {
    ctx_.services.settings->setSetting(kGuideSeenSetting, 1);
    group_->removeSelf();
    group_.reset();
    return false;
  }
  pointAt(selected == pair_.first ? pair_.second : pair_.first);
  return true;
}

}  // namespace screens
