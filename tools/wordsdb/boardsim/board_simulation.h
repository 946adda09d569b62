// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <map>
#include <string>
#include <tuple>
#include <utility>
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
// of none while some remain, it finds one by trying, at random. The pairs it
// makes go, in order, to `taken` when given.
bool playMostConstrainedFirst(boards::BoardTiles& tiles, const KnownLinks& known,
                              engine::Random& random,
                              std::vector<std::pair<int, int>>* taken = nullptr);

// The links between the tiles of a board, each seen with chance `chance`.
KnownLinks knownLinks(const boards::BoardTiles& tiles, double chance, engine::Random& random);

// A pair made of two tiles drawn for different categories: it takes each away
// from its drawn partner, which then needs another partner or is stranded.
struct CrossPair {
  int first = 0;  // tile numbers, as paired
  int second = 0;
  int64_t shared = 0;  // the category the pair shares, as the pop-up names it
  // The player had not seen the link of either tile with its drawn partner:
  // a missed link sent it across.
  bool afterMissedLink = false;
};

// What left a board on "No more pairs!": the tiles still on it and every
// pair made across two drawn pairs (a board made of drawn pairs only always
// has a pair left, so a stranded board has at least one).
struct Stranding {
  std::vector<int> left;  // tile numbers
  std::vector<CrossPair> crossPairs;
};

// The stranding of a board that started as `start` (tiles' drawn categories
// in correct_cat) after the pairs `taken`, with the links the player saw.
Stranding strandingOf(const boards::BoardTiles& start,
                      const std::vector<std::pair<int, int>>& taken, const KnownLinks& known);

// Plays one board as `player`; true when it is cleared. When `stranding` is
// given, a board the knowing players end on "No more pairs!" is described there.
bool playBoard(boards::BoardTiles tiles, Player player, engine::Random& random,
               Stranding* stranding = nullptr);

// How often categories and cross links take part in stranded boards, each
// counted once a board. Only the cross pairs that stranded a drawn partner of
// theirs count for `crossed` and `crossLinks`: a pair across two drawn pairs
// whose partners still paired up cost nothing.
struct StrandingCounts {
  using CrossLink = std::tuple<std::string, std::string, int64_t>;  // words in order, shared
  int boards = 0;
  std::map<int64_t, int> left;          // boards with a tile of this drawn category left
  std::map<int64_t, int> crossed;       // boards with a stranding cross pair sharing this category
  std::map<CrossLink, int> crossLinks;  // boards with this stranding cross pair
  int crossPairs = 0;
  int crossPairsAfterMissedLink = 0;
};

// Adds one stranded board to `counts`; `words[n - 1]` is tile n's word.
void countStranding(const Stranding& stranding, const boards::BoardTiles& start,
                    const std::vector<std::string>& words, StrandingCounts& counts);

struct SimulationResult {
  int boards = 0;
  int overCrossLinks = 0;  // boards kept with more cross links than asked, none fewer found
  int draws = 0;           // boards drawn, the redrawn ones included
  std::vector<int> stranded = std::vector<int>(std::size(kPlayers));  // by player
  double strandedShare(Player player) const {
    return boards ? double(stranded[static_cast<size_t>(player)]) / boards : 0;
  }
};

// Draws `boards` boards one after another in `lang` from the word store
// `words` (the game's tables) out of the categories of tier `highestTier` or
// lower, each excluding the categories of the two before it as the game does,
// and plays each board with every player. The strandings of the player who
// sees most links are added to `strandings` when given.
//
// `limit` is an experiment, not the game's draw: a board with more cross
// links (or risky crosses) than it allows is drawn again, up to
// kCrossLinkRedraws times (the one with the fewest is played), to show what a
// draw rule limiting them would give.
enum class CrossMeasure {
  links,         // every link between two tiles drawn for different categories
  riskyCrosses,  // only those whose drawn partners share no category
};
struct CrossLimit {
  CrossMeasure measure = CrossMeasure::links;
  int most = -1;  // below 0: no limit, the game's draw
  bool limits() const { return most >= 0; }
};
inline constexpr int kCrossLinkRedraws = 200;
SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random, int highestTier,
                                StrandingCounts* strandings = nullptr, CrossLimit limit = {});

// The links between two tiles drawn for different categories that share one.
int crossLinks(const boards::BoardTiles& tiles);

// The cross links whose two drawn partners share no category: pairing across
// one leaves two tiles that cannot take each other, where any other cross
// leaves two that still pair.
int riskyCrosses(const boards::BoardTiles& tiles);

// crossLinks or riskyCrosses, as `measure` says.
int countCrosses(const boards::BoardTiles& tiles, CrossMeasure measure);

}  // namespace wordsdb
