// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the level choice: how campaign levels fall onto pages of
// 5 × 3 tiles, which page opens, what state a tile shows and which page a
// drag of the pages settles on. No display objects here.
#include <cstdint>
#include <string>

namespace menu {

inline constexpr int kColumns = 5;
inline constexpr int kRows = 3;
inline constexpr int kLevelsPerPage = kColumns * kRows;
inline constexpr double kColumnSpacing = 180;
inline constexpr double kRowSpacing = 170;
inline constexpr double kFirstRowY = 80;        // below the top of the pages
inline constexpr double kPageChangeDrag = 100;  // a shorter drag springs back

// ⌈levels / 15⌉, and at least one page so the view always has something to show.
int pageCount(int levels);
// The page of the last completed level, ⌈progress / 15⌉, but never past the
// last of `pages` (progress may lie beyond the last level); 0 when none is completed.
int openingPage(int64_t progress, int pages);

enum class TileState { Completed, Current, Locked };
TileState tileState(int slot, int64_t progress);
// "slider-compl", "slider-def" or "slider-locked".
std::string tilePicture(TileState state);
// A slot can start its level when it holds one and is not locked.
bool isPlayable(int slot, int levels, int64_t progress);

struct SlotPlace {
  int page = 1, row = 1, column = 1;  // all counted from 1
  double x = 0, y = 0;                // centre in the pages' content
};
// Slot k counts page by page, row by row, column by column from 1; the five
// columns are centred on a page `pageWidth` wide.
SlotPlace slotPlace(int slot, double pageWidth);

// Where a drag that ended with the content at `contentX` settles, as the
// page index i (0 for page 1, -1 for page 2, ...): one page at most from the
// remembered page `rest` (where the pages were last sent), and never past
// either end. The drag's length is measured from `dragStartX`, where the
// content was when the finger took it: a drag that catches the pages still
// sliding towards `rest` is as long as the finger moved, not as far as the
// content is from its target.
int settledPage(double contentX, double dragStartX, double rest, double pageWidth, int pages);

}  // namespace menu
