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
  int index = 0;   // 1..28, the place in the grid
  int active = 0;  // 1 while on the board, 0 once paired away
  int64_t correct_cat = 0;
  std::vector<int64_t> categories;
  std::shared_ptr<engine::Sprite> sprite;
  std::shared_ptr<engine::Text> word_text;
};

// Tiles by number: slot 0 is unused so that word_buttons[i] is tile i.
using WordButtons = std::array<Tile, kBoardTiles + 1>;

}  // namespace boards
