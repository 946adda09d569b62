#pragma once
// Boards played by a player who makes any valid pair at random: the board
// drawing and the pair rules are the game's own, only the player is made up.
// Such a player ends on "No more pairs!" whenever a pair across two drawn
// pairs strands words whose partners are gone, so the share of those boards
// shows how much the list's cross links cost a careless player.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "boards/tile.h"
#include "engine/engine.h"

namespace wordsdb {

struct SimulationResult {
  int boards = 0;
  int stranded = 0;  // ended on "No more pairs!"
  double strandedShare() const { return boards ? double(stranded) / boards : 0; }
};

// Makes random valid pairs (each pair of active tiles that share a category
// equally likely) until the board is cleared, true, or no pair is left, false.
bool playAtRandom(boards::WordButtons& tiles, engine::Random& random);

// Draws `boards` boards one after another in `lang` from the word store
// `words` (the game's tables), each excluding the categories of the two before
// it as the game does, and plays each at random.
SimulationResult simulateBoards(sqlite3* words, const std::string& lang, int boards,
                                engine::Random& random);

}  // namespace wordsdb
