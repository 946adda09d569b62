// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/level_pages.h"

#include <algorithm>
#include <cmath>

namespace menu {

int pageCount(int levels) {
  // For example, 31 levels give 45 / 15 = 3 pages.
  return std::max(1, (levels + kLevelsPerPage - 1) / kLevelsPerPage);
}

int openingPage(int64_t progress, int pages) {
  if (progress <= 0) return 0;
  // Rounded up without adding first: a stored level can be as large as int64_t holds.
  const int64_t page = progress / kLevelsPerPage + (progress % kLevelsPerPage != 0 ? 1 : 0);
  // The limit is applied in 64 bits, so the cast to int can't lose a huge value.
  return static_cast<int>(std::min<int64_t>(page, std::max(pages, 1)));
}

TileState tileState(int slot, int64_t progress) {
  if (slot <= progress) return TileState::Completed;
  // Subtracting from slot avoids progress + 1, which would overflow at the largest int64_t.
  if (slot - 1 == progress) return TileState::Current;
  return TileState::Locked;
}

std::string tilePicture(TileState state) {
  switch (state) {
    case TileState::Completed:
      return "slider-compl";
    case TileState::Current:
      return "slider-def";
    case TileState::Locked:
      break;
  }
  return "slider-locked";
}

bool isPlayable(int slot, int levels, int64_t progress) {
  return slot >= 1 && slot <= levels && tileState(slot, progress) != TileState::Locked;
}

SlotPlace slotPlace(int slot, double pageWidth) {
  const int index = slot - 1;
  SlotPlace place;
  place.page = index / kLevelsPerPage + 1;
  place.row = index % kLevelsPerPage / kColumns + 1;
  place.column = index % kColumns + 1;
  // Four gaps span 720, so a page 1000 wide has margins of 140; slot 17 lands on page 2, column 2,
  // at x = 180 + 1000 + 140 = 1320.
  const double pageMargin = (pageWidth - kColumnSpacing * (kColumns - 1)) / 2;
  place.x = kColumnSpacing * (place.column - 1) + pageWidth * (place.page - 1) + pageMargin;
  place.y = kRowSpacing * (place.row - 1) + kFirstRowY;
  return place;
}

int settledPage(double contentX, double dragStartX, double rest, double pageWidth, int pages) {
  int page = static_cast<int>(std::lround(rest / pageWidth));
  const double drag = contentX - dragStartX;
  // Dragging right uncovers the previous page, hence the step up towards 0.
  if (drag >= kPageChangeDrag) ++page;
  if (drag <= -kPageChangeDrag) --page;
  return std::clamp(page, -(pages - 1), 0);
}

}  // namespace menu
