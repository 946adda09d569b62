// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/pair_rules.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "boards/board_generator.h"
#include "boards/popup_layer.h"

namespace boards {

std::optional<int64_t> sharedCategory(const Tile& first, const Tile& second) {
  for (const int64_t category : first.categories) {
    if (std::find(second.categories.begin(), second.categories.end(), category) !=
        second.categories.end()) {
      return category;
    }
  }
  return std::nullopt;
}

namespace {

const Tile& checkedTile(std::span<const Tile> tiles, int number) {
  if (number < 1 || static_cast<size_t>(number) > tiles.size()) {
    throw std::out_of_range("no tile " + std::to_string(number));
  }
  return tiles[slotOf(number)];
}

std::string nameOf(const app::AppContext& ctx, int64_t category) {
  const auto& names = categoryNames(ctx);
  const auto found = names.find(category);
  // A category without a name still makes a pair; its pop-up just has no text.
  return found == names.end() ? std::string() : found->second;
}

}  // namespace

int check_pair(app::AppContext& ctx, int first, int second, std::span<const Tile> tiles,
               engine::Group& messageLayer, double centerX, double centerY) {
  const auto category = sharedCategory(checkedTile(tiles, first), checkedTile(tiles, second));
  if (!category) return 0;
  showMessage(ctx, messageLayer, nameOf(ctx, *category), centerX, centerY);

  engine::Engine& engine = *ctx.services.engine;
  const std::weak_ptr<engine::Group> layer = sharedGroup(messageLayer);
  engine.performWithDelay(kPopupCleanupMs, [&engine, layer, centerY](const engine::TimerEvent&) {
    if (auto alive = layer.lock()) flyAway(engine, *alive, centerY - 200);
  });
  engine.performWithDelay(kPopupRemoveMs, [layer](const engine::TimerEvent&) {
    if (auto alive = layer.lock()) removeChildren(*alive);
  });
  return 1;
}

bool check_available_pairs(std::span<const Tile> tiles) {
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (!tiles[i].active) continue;
    for (size_t j = i + 1; j < tiles.size(); ++j) {
      if (tiles[j].active && sharedCategory(tiles[i], tiles[j])) return true;
    }
  }
  return false;
}

}  // namespace boards
