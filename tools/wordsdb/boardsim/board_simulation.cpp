// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/boardsim/board_simulation.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "app/word_lookup.h"
#include "boards/board_generator.h"
#include "boards/pair_rules.h"

namespace wordsdb {

const char* describe(Player player) {
  switch (player) {
    case Player::random:
      return "random valid pairs";
    case Player::fullKnowledge:
      return "knows every link, most constrained tile first";
    case Player::mostLinksKnown:
      return "sees each link with chance 0.9, most constrained first";
  }
  return "";
}

namespace {

bool anyActive(const boards::BoardTiles& tiles) {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (boards::tileAt(tiles, i).active) return true;
  }
  return false;
}

std::vector<std::pair<int, int>> validPairs(const boards::BoardTiles& tiles) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (!boards::tileAt(tiles, i).active) continue;
    for (int j = i + 1; j <= boards::kBoardTiles; ++j) {
      if (boards::tileAt(tiles, j).active &&
          boards::sharedCategory(boards::tileAt(tiles, i), boards::tileAt(tiles, j)))
        pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

template <typename T>
const T& pickOne(const std::vector<T>& items, engine::Random& random) {
  return items[static_cast<size_t>(random.between(0, static_cast<int64_t>(items.size()) - 1))];
}

void takePair(boards::BoardTiles& tiles, std::pair<int, int> pair) {
  boards::tileAt(tiles, pair.first).active = false;
  boards::tileAt(tiles, pair.second).active = false;
}

// The active tiles among `candidates` with the fewest known partners.
std::vector<int> fewestPartners(const std::vector<int>& candidates,
                                const std::vector<std::vector<int>>& partners) {
  size_t fewest = std::numeric_limits<size_t>::max();
  std::vector<int> best;
  for (const int tile : candidates) {
    const size_t count = partners[static_cast<size_t>(tile)].size();
    if (count == 0 || count > fewest) continue;
    if (count < fewest) best.clear();
    fewest = count;
    best.push_back(tile);
  }
  return best;
}

}  // namespace

bool playAtRandom(boards::BoardTiles& tiles, engine::Random& random) {
  for (;;) {
    if (!anyActive(tiles)) return true;
    if (!boards::check_available_pairs(tiles)) return false;
    takePair(tiles, pickOne(validPairs(tiles), random));
  }
}

bool playMostConstrainedFirst(boards::BoardTiles& tiles, const KnownLinks& known,
                              engine::Random& random, std::vector<std::pair<int, int>>* taken) {
  const auto take = [&](std::pair<int, int> pair) {
    takePair(tiles, pair);
    if (taken) taken->push_back(pair);
  };
  for (;;) {
    if (!anyActive(tiles)) return true;
    if (!boards::check_available_pairs(tiles)) return false;
    std::vector<std::vector<int>> partners(boards::kBoardTiles + 1);
    std::vector<int> active;
    for (int i = 1; i <= boards::kBoardTiles; ++i) {
      if (!boards::tileAt(tiles, i).active) continue;
      active.push_back(i);
      for (int j = 1; j <= boards::kBoardTiles; ++j) {
        if (j != i && boards::tileAt(tiles, j).active && known[i][j])
          partners[static_cast<size_t>(i)].push_back(j);
      }
    }
    const auto first = fewestPartners(active, partners);
    if (first.empty()) {
      take(pickOne(validPairs(tiles), random));
      continue;
    }
    const int tile = pickOne(first, random);
    const int partner =
        pickOne(fewestPartners(partners[static_cast<size_t>(tile)], partners), random);
    take({tile, partner});
  }
}

KnownLinks knownLinks(const boards::BoardTiles& tiles, double chance, engine::Random& random) {
  KnownLinks known{};
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    for (int j = i + 1; j <= boards::kBoardTiles; ++j) {
      if (boards::sharedCategory(boards::tileAt(tiles, i), boards::tileAt(tiles, j)) &&
          random.uniform() < chance)
        known[i][j] = known[j][i] = true;
    }
  }
  return known;
}

namespace {

// The other tile drawn for the same category as tile `tile`, or 0.
int drawnPartner(const boards::BoardTiles& tiles, int tile) {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (i != tile &&
        boards::tileAt(tiles, i).correct_cat == boards::tileAt(tiles, tile).correct_cat)
      return i;
  }
  return 0;
}

bool seenWithDrawnPartner(const boards::BoardTiles& tiles, const KnownLinks& known, int tile) {
  const int partner = drawnPartner(tiles, tile);
  return partner != 0 && known[tile][partner];
}

}  // namespace

Stranding strandingOf(const boards::BoardTiles& start,
                      const std::vector<std::pair<int, int>>& taken, const KnownLinks& known) {
  Stranding stranding;
  std::array<bool, boards::kBoardTiles + 1> gone{};
  for (const auto& [a, b] : taken) {
    gone[a] = gone[b] = true;
    const auto& first = boards::tileAt(start, a);
    const auto& second = boards::tileAt(start, b);
    if (first.correct_cat == second.correct_cat) continue;
    const bool missed =
        !seenWithDrawnPartner(start, known, a) || !seenWithDrawnPartner(start, known, b);
    stranding.crossPairs.push_back(
        {a, b, boards::sharedCategory(first, second).value_or(0), missed});
  }
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (boards::tileAt(start, i).active && !gone[i]) stranding.left.push_back(i);
  }
  return stranding;
}

bool playBoard(boards::BoardTiles tiles, Player player, engine::Random& random,
               Stranding* stranding) {
  if (player == Player::random) return playAtRandom(tiles, random);
  const double chance = player == Player::fullKnowledge ? 1.0 : kKnownLinkChance;
  const auto known = knownLinks(tiles, chance, random);
  const auto start = tiles;
  std::vector<std::pair<int, int>> taken;
  const bool cleared = playMostConstrainedFirst(tiles, known, random, &taken);
  if (!cleared && stranding) *stranding = strandingOf(start, taken, known);
  return cleared;
}

void countStranding(const Stranding& stranding, const boards::BoardTiles& start,
                    const std::vector<std::string>& words, StrandingCounts& counts) {
  ++counts.boards;
  std::set<int64_t> left;
  for (const int tile : stranding.left) left.insert(boards::tileAt(start, tile).correct_cat);
  for (const int64_t category : left) ++counts.left[category];
  const auto isLeft = [&](int tile) {
    return std::find(stranding.left.begin(), stranding.left.end(), tile) != stranding.left.end();
  };
  std::set<int64_t> crossed;
  std::set<StrandingCounts::CrossLink> links;
  for (const auto& pair : stranding.crossPairs) {
    ++counts.crossPairs;
    if (pair.afterMissedLink) ++counts.crossPairsAfterMissedLink;
    if (!isLeft(drawnPartner(start, pair.first)) && !isLeft(drawnPartner(start, pair.second)))
      continue;
    crossed.insert(pair.shared);
    auto first = words[boards::slotOf(pair.first)];
    auto second = words[boards::slotOf(pair.second)];
    if (second < first) std::swap(first, second);
    links.insert({first, second, pair.shared});
  }
  for (const int64_t category : crossed) ++counts.crossed[category];
  for (const auto& link : links) ++counts.crossLinks[link];
}

namespace {

// Calls `visit(i, j)` for each link between tiles i < j drawn for different categories.
template <typename Visit>
void forEachCrossLink(const boards::BoardTiles& tiles, Visit visit) {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    for (int j = i + 1; j <= boards::kBoardTiles; ++j) {
      const auto& first = boards::tileAt(tiles, i);
      const auto& second = boards::tileAt(tiles, j);
      if (first.correct_cat != second.correct_cat && boards::sharedCategory(first, second))
        visit(i, j);
    }
  }
}

}  // namespace

int crossLinks(const boards::BoardTiles& tiles) {
  int links = 0;
  forEachCrossLink(tiles, [&](int, int) { ++links; });
  return links;
}

int riskyCrosses(const boards::BoardTiles& tiles) {
  int risky = 0;
  forEachCrossLink(tiles, [&](int i, int j) {
    const int first = drawnPartner(tiles, i);
    const int second = drawnPartner(tiles, j);
    if (first == 0 || second == 0 ||
        !boards::sharedCategory(boards::tileAt(tiles, first), boards::tileAt(tiles, second)))
      ++risky;
  });
  return risky;
}

int countCrosses(const boards::BoardTiles& tiles, CrossMeasure measure) {
  return measure == CrossMeasure::links ? crossLinks(tiles) : riskyCrosses(tiles);
}

namespace {

boards::BoardTiles tilesOf(const std::vector<boards::BoardEntry>& board) {
  boards::BoardTiles tiles{};
  for (size_t i = 0; i < board.size(); ++i) {
    auto& tile = tiles[i];
    tile.index = static_cast<int>(i) + 1;
    tile.active = true;
    tile.correct_cat = board[i].correct_cat;
    tile.categories = board[i].categories;
  }
  return tiles;
}

std::set<int64_t> drawnCategories(const std::vector<boards::BoardEntry>& board) {
  std::set<int64_t> categories;
  for (const auto& entry : board) categories.insert(entry.correct_cat);
  return categories;
}

}  // namespace

SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random, int highestTier,
                                StrandingCounts* strandings, CrossLimit limit) {
  app::WordLookup lookup(words);
  SimulationResult result;
  std::set<int64_t> older;
  std::set<int64_t> last;
  for (int n = 0; n < boards; ++n) {
    auto board = boards::drawBoard(lookup, older, last, lang, random, highestTier);
    ++result.draws;
    auto tiles = tilesOf(board);
    int links = limit.limits() ? countCrosses(tiles, limit.measure) : 0;
    for (int redraw = 0; limit.limits() && links > limit.most && redraw < kCrossLinkRedraws;
         ++redraw) {
      auto again = boards::drawBoard(lookup, older, last, lang, random, highestTier);
      ++result.draws;
      auto againTiles = tilesOf(again);
      const int againLinks = countCrosses(againTiles, limit.measure);
      if (againLinks >= links) continue;
      board = std::move(again);
      tiles = std::move(againTiles);
      links = againLinks;
    }
    if (limit.limits() && links > limit.most) ++result.overCrossLinks;
    ++result.boards;
    for (const Player player : kPlayers) {
      Stranding stranding;
      const bool watched = strandings && player == Player::mostLinksKnown;
      if (playBoard(tiles, player, random, watched ? &stranding : nullptr)) continue;
      ++result.stranded[static_cast<size_t>(player)];
      if (!watched) continue;
      std::vector<std::string> boardWords;
      for (const auto& entry : board) boardWords.push_back(entry.word);
      countStranding(stranding, tiles, boardWords, *strandings);
    }
    older = std::move(last);
    last = drawnCategories(board);
  }
  return result;
}

}  // namespace wordsdb
