// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/boardsim/board_simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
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
    tile.correct_cat = (i + 1) / 2;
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

// The pairs 2k-1 / 2k for k from `from` to 14.
std::vector<std::pair<int, int>> drawnPairsFrom(int from) {
  std::vector<std::pair<int, int>> pairs;
  for (int k = from; k <= boards::kBoardTiles / 2; ++k) pairs.emplace_back(2 * k - 1, 2 * k);
  return pairs;
}

TEST(Stranding, NamesTheTilesLeftAndThePairAcrossDrawnPairs) {
  // Tile 1 (drawn for 1, also in 2) went with tile 3 (drawn for 2): 2 and 4 are left.
  const auto tiles = board({{1, 2}});
  auto taken = drawnPairsFrom(3);
  taken.insert(taken.begin(), {1, 3});
  struct Case {
    const char* name;
    std::pair<int, int> unseen;  // a link the player did not see; {0, 0} for none
    bool afterMissedLink;
  };
  for (const auto& c :
       {Case{"every link seen", {0, 0}, false}, Case{"tile 1's drawn partner unseen", {1, 2}, true},
        Case{"tile 3's drawn partner unseen", {3, 4}, true},
        Case{"an unrelated link unseen", {5, 6}, false}}) {
    engine::Random random(1);
    auto known = knownLinks(tiles, 1.0, random);
    known[c.unseen.first][c.unseen.second] = known[c.unseen.second][c.unseen.first] = false;
    const auto stranding = strandingOf(tiles, taken, known);
    EXPECT_EQ(stranding.left, (std::vector<int>{2, 4})) << c.name;
    ASSERT_EQ(stranding.crossPairs.size(), 1u) << c.name;
    const auto& cross = stranding.crossPairs[0];
    EXPECT_EQ(std::make_tuple(cross.first, cross.second, cross.shared), std::make_tuple(1, 3, 2))
        << c.name;
    EXPECT_EQ(cross.afterMissedLink, c.afterMissedLink) << c.name;
  }
}

TEST(Stranding, TheMostConstrainedPlayerStrandedByAnUnseenLinkCrossedFromTileOne) {
  engine::Random random(7);
  int stranded = 0;
  for (int game = 0; game < 100; ++game) {
    const auto start = board({{1, 2}});
    auto tiles = start;
    auto known = knownLinks(tiles, 1.0, random);
    known[1][2] = known[2][1] = false;
    std::vector<std::pair<int, int>> taken;
    if (playMostConstrainedFirst(tiles, known, random, &taken)) continue;
    ++stranded;
    const auto stranding = strandingOf(start, taken, known);
    ASSERT_EQ(stranding.crossPairs.size(), 1u);
    const auto& cross = stranding.crossPairs[0];
    EXPECT_EQ(std::min(cross.first, cross.second), 1);
    EXPECT_EQ(cross.shared, 2);
    EXPECT_TRUE(cross.afterMissedLink);
    ASSERT_EQ(stranding.left.size(), 2u);
    EXPECT_EQ(stranding.left[0], 2);
  }
  EXPECT_GT(stranded, 0);
}

TEST(CrossLinks, CountsLinksAcrossDrawnPairsAndTheRiskyOnesAmongThem) {
  // A cross is risky when the two tiles it leaves behind cannot pair: with
  // tiles 1 and 2 both in category 2, any cross leaves a pair of category 2.
  struct Case {
    std::vector<std::pair<int, int64_t>> extra;
    int links;
    int risky;
  };
  for (const auto& c :
       {Case{{}, 0, 0}, Case{{{1, 2}}, 2, 2}, Case{{{1, 2}, {2, 2}}, 4, 0}, Case{{{1, 1}}, 0, 0},
        Case{{{1, 7}, {3, 7}}, 5, 5}, Case{{{1, 2}, {4, 1}}, 3, 1}}) {
    const auto tiles = board(c.extra);
    EXPECT_EQ(crossLinks(tiles), c.links) << c.extra.size() << " extra links";
    EXPECT_EQ(countCrosses(tiles, CrossMeasure::links), c.links);
    EXPECT_EQ(riskyCrosses(tiles), c.risky) << c.extra.size() << " extra links";
    EXPECT_EQ(countCrosses(tiles, CrossMeasure::riskyCrosses), c.risky);
  }
}

TEST(StrandingCounts, CountsEachCategoryAndLinkOnceABoardWhicheverWayPaired) {
  // Tiles 1 and 2 share category 2 with tiles 3 and 4; two boards cross the
  // same two words in opposite order, one of them twice. Tiles 9 and 11 were
  // crossed too, but their partners 10 and 12 paired: that cross stranded nothing.
  const auto tiles = board({{1, 2}, {2, 2}});
  std::vector<std::string> words(boards::kBoardTiles, "other");
  words[0] = "lime";
  words[2] = "lemon";
  const Stranding once{{2, 4}, {{1, 3, 2, false}}};
  const Stranding twice{{5, 6, 2, 4},
                        {{3, 1, 2, true}, {2, 3, 2, false}, {1, 4, 2, false}, {9, 11, 5, false}}};
  StrandingCounts counts;
  countStranding(once, tiles, words, counts);
  countStranding(twice, tiles, words, counts);
  EXPECT_EQ(counts.boards, 2);
  EXPECT_EQ(counts.left, (std::map<int64_t, int>{{1, 2}, {2, 2}, {3, 1}}));
  EXPECT_EQ(counts.crossed, (std::map<int64_t, int>{{2, 2}}));
  EXPECT_EQ(counts.crossLinks.at({"lemon", "lime", 2}), 2);
  EXPECT_EQ(counts.crossLinks.at({"lemon", "other", 2}), 1);
  EXPECT_EQ(counts.crossLinks.at({"lime", "other", 2}), 1);
  EXPECT_EQ(counts.crossLinks.size(), 3u);
  EXPECT_EQ(counts.crossPairs, 5);
  EXPECT_EQ(counts.crossPairsAfterMissedLink, 1);
}

}  // namespace
