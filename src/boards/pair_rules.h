// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two tiles make a pair, the pop-up naming the category that joins
// them, and whether any pair is left on a board.
#include <cstdint>
#include <optional>
#include <span>

#include "app/app_context.h"
#include "boards/tile.h"
#include "engine/display.h"

namespace boards {

// Pop-up timings, ms: the clean-up starts, then everything goes.
inline constexpr double kPopupCleanupMs = 800;
inline constexpr double kPopupRemoveMs = 1000;

// The first category of `first`'s list, in its order, that `second` also has.
std::optional<int64_t> sharedCategory(const Tile& first, const Tile& second);

// Tiles number `first` and `second` (1..28, in the order the player
// chose them) pair up when they share a category: then the category's name
// shows in a pop-up in `messageLayer` centred on (centerX, centerY) and the
// answer is 1; otherwise 0 and nothing shows. No tile is changed. The pop-up's
// clean-up acts on everything in the layer at its time, so a later pop-up
// still showing goes with it.
int check_pair(app::AppContext& ctx, int first, int second, std::span<const Tile> tiles,
               engine::Group& messageLayer, double centerX, double centerY);

// True when two different active tiles share a category.
bool check_available_pairs(std::span<const Tile> tiles);

}  // namespace boards
