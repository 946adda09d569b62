// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing a board: 14 pairs of words from 14 different categories, none of
// them used on either of the two previous boards, 28 words in a random order.
// Every word carries all of its categories, so any two words that share one
// pair up, not only the two drawn together.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/word_lookup.h"
#include "engine/display.h"
#include "engine/engine.h"

namespace boards {

inline constexpr int kBoardWords = 28;
inline constexpr int kDrawAttempts = 150;
inline constexpr int kShuffleMoves = 500;

// Categories come in tiers: 1 everyday, 2 known to most, 3 specialist.
inline constexpr int kAllTiers = 3;
// The campaign eases a player in: levels 1 to 15 draw everyday categories
// only, levels 16 to 30 known ones too, later levels every category.
int highestTierForLevel(int level);

struct BoardEntry {
  std::string word;                 // in the player's language
  std::vector<int64_t> categories;  // every category of the word, in link order
  int64_t correct_cat = 0;          // the category it was drawn for; its partner's too
  int index = 0;                    // drawing position: 2k-1 and 2k are the k-th pair
  bool operator==(const BoardEntry&) const = default;
};

// The word list cannot fill a board of 28 words even with the history ignored.
class BoardGenerationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// {"word", "categories", "correct_cat", "index"} per entry, in the given order.
nlohmann::json boardToJson(const std::vector<BoardEntry>& entries);
// The entries of a stored board; entries that lack a member are skipped.
std::vector<BoardEntry> boardFromJson(const nlohmann::json& board);

// Up to `attempts` attempts to draw pairs while fewer than 28 words are drawn,
// never from a category in `excluded` (category 0 never). May come back short.
std::vector<BoardEntry> drawPairs(app::WordLookup& lookup, std::set<int64_t> excluded,
                                  const std::string& lang, engine::Random& random,
                                  int attempts = kDrawAttempts);

// A full board of 28 words from categories of tier `highestTier` or lower.
// When the attempts come back short, the board is drawn again from scratch
// with the history relaxed: first the older board's categories are allowed
// again, then the last board's as well, and only then the higher tiers.
// Throws BoardGenerationError when even that gives fewer than 28 words.
std::vector<BoardEntry> drawBoard(app::WordLookup& lookup, const std::set<int64_t>& olderCategories,
                                  const std::set<int64_t>& lastCategories, const std::string& lang,
                                  engine::Random& random, int highestTier = kAllTiers);

// Invisible carriers (a text of size 1 at -100, -100 showing the drawing
// index) at the end of `container`, one per entry, in the given order, with
// the fields "word", "index", "correct_cat" and "categories". Returns them in
// that order.
std::vector<engine::ObjectPtr> addCarriers(engine::Group& container,
                                           const std::vector<BoardEntry>& entries,
                                           const std::string& font);

// A whole number from lo to hi, both included, each equally likely.
using PickBetween = std::function<int64_t(int64_t lo, int64_t hi)>;
PickBetween pickFrom(engine::Random& random);

// 500 times, moves the carrier that was created k-th (k from 1 to the number of
// carriers) to the end of the container. Carriers never chosen stay in front
// in drawing order; the others follow in the order of their last choice.
void shuffleBoard(engine::Group& container, const std::vector<engine::ObjectPtr>& carriers,
                  const PickBetween& pick);

// The entries of the carriers in `container`, in the container's order.
std::vector<BoardEntry> readCarriers(const engine::Group& container);

// Draws a board from categories of tier `highestTier` or lower, advances the
// board history and fills `container` with its 28 carriers in shuffled order.
// Returns the entries in that (play) order.
std::vector<BoardEntry> generateWords(app::AppContext& ctx, engine::Group& container,
                                      int highestTier = kAllTiers);

// Category id -> name in the player's language (categories whose name there is
// not NULL), read once.
// The application's lookup of its word store, as the store is now.
app::WordLookup& wordLookup(const app::AppContext& ctx);

const std::map<int64_t, std::string>& categoryNames(const app::AppContext& ctx);

}  // namespace boards
