#pragma once
// Boards played by made-up players: the board drawing and the pair rules are
// the game's own, only the player is made up. A player ends on "No more
// pairs!" whenever a pair across two drawn pairs strands words whose partners
// are gone, so the share of those boards shows how much the list's cross
// links cost a player who knows them all, one who misses some, and a careless
// one.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/tile.h"
#include "engine/engine.h"

namespace wordsdb {

enum class Player {
  random,          // any valid pair, each equally likely
  fullKnowledge,   // knows every link, plays the most constrained tile first
  mostLinksKnown,  // the same, knowing each link between two tiles with chance 0.9
};
inline constexpr Player kPlayers[] = {Player::random, Player::fullKnowledge,
                                      Player::mostLinksKnown};
inline constexpr double kKnownLinkChance = 0.9;
const char* describe(Player player);

// The links between two tiles (the two share a category) that a player sees:
// known[i][j] and known[j][i] for tiles i and j.
using KnownLinks = std::array<std::array<bool, boards::kBoardTiles + 1>, boards::kBoardTiles + 1>;

// Makes random valid pairs (each pair of active tiles that share a category
// equally likely) until the board is cleared, true, or no pair is left, false.
bool playAtRandom(boards::BoardTiles& tiles, engine::Random& random);

// Plays the tile with the fewest partners it knows of, with its partner of
// fewest partners (ties broken at random), until the board is cleared, true,
// or no pair is left, false. Every pair it knows of is a pair; when it knows
// of none while some remain, it finds one by trying, at random.
bool playMostConstrainedFirst(boards::BoardTiles& tiles, const KnownLinks& known,
                              engine::Random& random);

// The links between the tiles of a board, each seen with chance `chance`.
KnownLinks knownLinks(const boards::BoardTiles& tiles, double chance, engine::Random& random);

// Plays one board as `player`; true when it is cleared.
bool playBoard(boards::BoardTiles tiles, Player player, engine::Random& random);

struct SimulationResult {
  int boards = 0;
  std::vector<int> stranded = std::vector<int>(std::size(kPlayers));  // by player
  double strandedShare(Player player) const {
    return boards ? double(stranded[static_cast<size_t>(player)]) / boards : 0;
  }
};

// Draws `boards` boards one after another in `lang` from the word store
// `words` (the game's tables) out of the categories of tier `highestTier` or
// lower, each excluding the categories of the two before it as the game does,
// and plays each board with every player.
SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random, int highestTier);

}  // namespace wordsdb
