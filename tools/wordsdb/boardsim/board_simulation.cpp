#include "wordsdb/boardsim/board_simulation.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "boards/board_generator.h"
#include "boards/pair_rules.h"
#include "boards/word_lookup.h"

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
                              engine::Random& random) {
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
      takePair(tiles, pickOne(validPairs(tiles), random));
      continue;
    }
    const int tile = pickOne(first, random);
    const int partner =
        pickOne(fewestPartners(partners[static_cast<size_t>(tile)], partners), random);
    takePair(tiles, {tile, partner});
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

bool playBoard(boards::BoardTiles tiles, Player player, engine::Random& random) {
  switch (player) {
    case Player::random:
      return playAtRandom(tiles, random);
    case Player::fullKnowledge:
      return playMostConstrainedFirst(tiles, knownLinks(tiles, 1.0, random), random);
    case Player::mostLinksKnown:
      return playMostConstrainedFirst(tiles, knownLinks(tiles, kKnownLinkChance, random), random);
  }
  return false;
}

namespace {

std::set<int64_t> drawnCategories(const std::vector<boards::BoardEntry>& board) {
  std::set<int64_t> categories;
  for (const auto& entry : board) categories.insert(entry.correct_cat);
  return categories;
}

}  // namespace

SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random, int highestTier) {
  boards::WordLookup lookup(words);
  SimulationResult result;
  std::set<int64_t> older;
  std::set<int64_t> last;
  for (int n = 0; n < boards; ++n) {
    const auto board = boards::drawBoard(lookup, older, last, lang, random, highestTier);
    boards::BoardTiles tiles{};
    for (size_t i = 0; i < board.size(); ++i) {
      auto& tile = tiles[i];
      tile.index = static_cast<int>(i) + 1;
      tile.active = true;
      tile.correct_cat = board[i].correct_cat;
      tile.categories = board[i].categories;
    }
    ++result.boards;
    for (const Player player : kPlayers) {
      if (!playBoard(tiles, player, random)) ++result.stranded[static_cast<size_t>(player)];
    }
    older = std::move(last);
    last = drawnCategories(board);
  }
  return result;
}

}  // namespace wordsdb
