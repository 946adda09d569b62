#include "wordsdb/boardsim/board_simulation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace wordsdb;

// 14 pairs, tile 2k-1 and 2k in category k; `extra` adds categories to tiles.
boards::WordButtons board(const std::vector<std::pair<int, int64_t>>& extra = {}) {
  boards::WordButtons tiles{};
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    tiles[i].index = i;
    tiles[i].active = 1;
    tiles[i].categories = {(i + 1) / 2};
  }
  for (const auto& [tile, category] : extra) tiles[tile].categories.push_back(category);
  return tiles;
}

TEST(RandomPlayer, ClearsABoardWithoutCrossLinks) {
  engine::Random random(7);
  for (int game = 0; game < 50; ++game) {
    auto tiles = board();
    EXPECT_TRUE(playAtRandom(tiles, random));
    for (int i = 1; i <= boards::kBoardTiles; ++i) EXPECT_EQ(tiles[i].active, 0);
  }
}

TEST(RandomPlayer, IsStrandedWhenItPairsAcrossDrawnPairs) {
  // Tile 1 is in pair 1 and pair 2: of the four pairs among tiles 1 to 4, the
  // two that take tile 1 away from tile 2 strand tile 2 and one of tiles 3, 4.
  engine::Random random(7);
  int stranded = 0;
  constexpr int kGames = 1000;
  for (int game = 0; game < kGames; ++game) {
    auto tiles = board({{1, 2}});
    if (!playAtRandom(tiles, random)) ++stranded;
  }
  EXPECT_GT(stranded, kGames * 4 / 10);
  EXPECT_LT(stranded, kGames * 6 / 10);
}

TEST(RandomPlayer, NeverPairsTilesThatAreGone) {
  auto tiles = board({{1, 2}});
  tiles[1].active = 0;
  tiles[2].active = 0;
  engine::Random random(3);
  // Without tile 1 nothing crosses: the rest always clears.
  EXPECT_TRUE(playAtRandom(tiles, random));
}

}  // namespace
