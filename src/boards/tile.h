// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One word tile of a board as the board screens hold it: the stone sprite, the
// word drawn on it, and what the pair rules read (whether it is still on the
// board and every category its word belongs to).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display.h"

namespace boards {

inline constexpr int kBoardTiles = 28;

struct Tile {
  int index = 0;        // 1..28, the place in the grid
  bool active = false;  // on the board; false once paired away
  int64_t correct_cat = 0;
  std::vector<int64_t> categories;
  std::shared_ptr<engine::Sprite> sprite;
  std::shared_ptr<engine::Text> word_text;
};

// The board's tiles in grid order: tile number n (1..28) is at [n - 1].
using BoardTiles = std::array<Tile, kBoardTiles>;

// Where tile number `number` (1..28) sits in BoardTiles.
constexpr size_t slotOf(int number) {
  return static_cast<size_t>(number - 1);
}
inline Tile& tileAt(BoardTiles& tiles, int number) {
  return tiles[slotOf(number)];
}
inline const Tile& tileAt(const BoardTiles& tiles, int number) {
  return tiles[slotOf(number)];
}

}  // namespace boards
