#include "wordsdb/boardsim/board_simulation.h"

#include <gtest/gtest.h>

#include <vector>

#include "boards/pair_rules.h"

namespace {

using namespace wordsdb;

// 14 pairs, tile 2k-1 and 2k in category k; `extra` adds categories to tiles.
boards::BoardTiles board(const std::vector<std::pair<int, int64_t>>& extra = {}) {
  boards::BoardTiles tiles{};
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    auto& tile = tiles[boards::slotOf(i)];
    tile.index = i;
    tile.active = true;
    tile.categories = {(i + 1) / 2};
  }
  for (const auto& [tile, category] : extra)
    tiles[boards::slotOf(tile)].categories.push_back(category);
  return tiles;
}

TEST(RandomPlayer, ClearsABoardWithoutCrossLinks) {
  engine::Random random(7);
  for (int game = 0; game < 50; ++game) {
    auto tiles = board();
    EXPECT_TRUE(playAtRandom(tiles, random));
    for (const auto& tile : tiles) EXPECT_FALSE(tile.active);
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
  tiles[boards::slotOf(1)].active = false;
  tiles[boards::slotOf(2)].active = false;
  engine::Random random(3);
  // Without tile 1 nothing crosses: the rest always clears.
  EXPECT_TRUE(playAtRandom(tiles, random));
}

TEST(MostConstrainedPlayer, WithEveryLinkKnownClearsWhatStrandsTheRandomPlayer) {
  // Tile 2 has one partner, tile 1: it goes first, with tile 1, and 3 and 4 follow.
  engine::Random random(7);
  for (int game = 0; game < 200; ++game) {
    auto tiles = board({{1, 2}});
    EXPECT_TRUE(playMostConstrainedFirst(tiles, knownLinks(tiles, 1.0, random), random));
  }
}

TEST(MostConstrainedPlayer, AnUnseenLinkCanStrandIt) {
  // Without the link between tiles 1 and 2, tile 2 looks partnerless and
  // tiles 1, 3 and 4 equally constrained: pairing 1 with 3 or 4 strands 2.
  engine::Random random(7);
  int stranded = 0;
  for (int game = 0; game < 300; ++game) {
    auto tiles = board({{1, 2}});
    auto known = knownLinks(tiles, 1.0, random);
    known[1][2] = known[2][1] = false;
    if (!playMostConstrainedFirst(tiles, known, random)) ++stranded;
  }
  EXPECT_GT(stranded, 300 / 3);
  EXPECT_LT(stranded, 300);
}

TEST(MostConstrainedPlayer, KnowingNoLinkItFindsPairsByTrying) {
  engine::Random random(5);
  auto tiles = board();
  EXPECT_TRUE(playMostConstrainedFirst(tiles, KnownLinks{}, random));
  for (int i = 1; i <= boards::kBoardTiles; ++i) EXPECT_FALSE(boards::tileAt(tiles, i).active);
}

TEST(MostConstrainedPlayer, SeesOnlyLinksThatExistAndAboutTheShareAsked) {
  engine::Random random(11);
  const auto tiles = board({{1, 2}});
  int seen = 0;
  constexpr int kBoards = 400;
  for (int n = 0; n < kBoards; ++n) {
    const auto known = knownLinks(tiles, kKnownLinkChance, random);
    for (int i = 1; i <= boards::kBoardTiles; ++i) {
      for (int j = 1; j <= boards::kBoardTiles; ++j) {
        const bool pair =
            i != j &&
            boards::sharedCategory(boards::tileAt(tiles, i), boards::tileAt(tiles, j)).has_value();
        if (!pair) {
          ASSERT_FALSE(known[i][j]) << i << ", " << j;
        }
        if (pair && i < j) seen += known[i][j];
        EXPECT_EQ(known[i][j], known[j][i]);
      }
    }
  }
  // 16 links a board: the 14 drawn pairs and tile 1 with tiles 3 and 4.
  EXPECT_NEAR(double(seen) / (16 * kBoards), kKnownLinkChance, 0.02);
}

}  // namespace
