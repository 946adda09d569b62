/*
 * Draws boards one after another, plays each by removing random matching pairs, and counts those
 * that end with tiles left but no pair. The draw is given the categories of the two boards before
 * it. One random source serves both drawing and play, so a changed number of draws in either can
 * alter the boards that follow.
 */
#include "wordsdb/boardsim/board_simulation.h"

#include <set>
#include <utility>
#include <vector>

#include "boards/board_generator.h"
#include "boards/pair_rules.h"
#include "boards/word_lookup.h"

namespace wordsdb {

bool playAtRandom(boards::WordButtons& tiles, engine::Random& random) {
  for (;;) {
    std::vector<std::pair<int, int>> pairs;
    bool anyLeft = false;
    for (int i = 1; i <= boards::kBoardTiles; ++i) {
      if (tiles[i].active != 1) continue;
      anyLeft = true;
      for (int j = i + 1; j <= boards::kBoardTiles; ++j) {
        if (tiles[j].active == 1 && boards::sharedCategory(tiles[i], tiles[j]))
          pairs.emplace_back(i, j);
      }
    }
    if (!anyLeft) return true;
    // The pick below needs a non-empty pair list and this call is what guards it, so its idea of a
    // pair must agree with the sharedCategory test above.
    if (!boards::check_available_pairs(tiles)) return false;
    const auto [first, second] =
        pairs[static_cast<size_t>(random.between(0, static_cast<int64_t>(pairs.size()) - 1))];
    tiles[first].active = 0;
    tiles[second].active = 0;
  }
}

namespace {

std::set<int64_t> drawnCategories(const std::vector<boards::BoardEntry>& board) {
  std::set<int64_t> categories;
  for (const auto& entry : board) categories.insert(entry.correct_cat);
  return categories;
}

}  // namespace

SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random) {
  boards::WordLookup lookup(words);
  SimulationResult result;
  std::set<int64_t> older;
  std::set<int64_t> last;
  for (int n = 0; n < boards; ++n) {
    const auto board = boards::drawBoard(lookup, older, last, lang, random);
    boards::WordButtons tiles{};
    for (size_t i = 0; i < board.size(); ++i) {
      auto& tile = tiles[i + 1];
      tile.index = static_cast<int>(i) + 1;
      tile.active = 1;
      tile.correct_cat = board[i].correct_cat;
      tile.categories = board[i].categories;
    }
    ++result.boards;
    if (!playAtRandom(tiles, random)) ++result.stranded;
    // last moves to older before it is refilled; in the other order both sets would describe the
    // same board.
    older = std::move(last);
    last = drawnCategories(board);
  }
  return result;
}

}  // namespace wordsdb
