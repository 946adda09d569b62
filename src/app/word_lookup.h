// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions board drawing asks the word store, many times per board. The
// store's tables have no index, so words by id and links by word would be
// full scans each time; on first use this reads the store once and keeps in
// memory what drawing asks (links in their order, link counts per category
// with running totals, and the words that have a text in each language per
// category). The word list is small (a few thousand links), so the copy
// costs little memory and is made in about a millisecond, which keeps it out
// of the way of the frame that opens the first board.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/sqlite_util.h"
#include "engine/engine.h"

namespace app {

struct UsableWord {
  int64_t id = 0;
  std::string text;
};

class WordLookup {
 public:
  // Reads what drawing needs from `words`.
  explicit WordLookup(sqlite3* words);
  WordLookup(const WordLookup&) = delete;
  WordLookup& operator=(const WordLookup&) = delete;

  // True when the store was written to since the copies were made.
  bool isStale() const;

  // The category of one link drawn at random among the links whose category
  // is neither 0 nor in `excluded`; 0 when no link qualifies. A category's
  // chance is proportional to its number of links.
  int64_t randomLinkCategory(const std::set<int64_t>& excluded, engine::Random& random);

  // The words linked to `category` whose text in `lang` ("ru", else English)
  // is neither NULL nor empty, each once, by ascending id. None for category 0.
  std::vector<UsableWord> usableWords(int64_t category, const std::string& lang);

  // Every category `word` is linked to, in the order of the links in the store.
  std::vector<int64_t> categoriesOf(int64_t word);

  // Category id -> name in `lang`, for every category whose name there is not
  // NULL; read once per language.
  const std::map<int64_t, std::string>& categoryNames(const std::string& lang);

  int64_t linkCount() const { return totalLinks_; }

  // The categories whose tier is above `tier` (1 everyday, 2 known, 3
  // specialist); a category without a tier is an everyday one.
  std::set<int64_t> categoriesAboveTier(int tier) const;

 private:
  struct CategoryWeight {
    int64_t category = 0;
    int64_t links = 0;
    int64_t upto = 0;  // links of this category and every one before it
  };
  struct Texts {
    std::string ru, en;
  };

  void readLinkWeights();
  void readTexts();
  static void keepLeast(std::string& least, const sqlite::Statement& row, int column);
  void readLinks();
  void readTiers();
  int64_t exactLinkCategory(const std::set<int64_t>& excluded, engine::Random& random);

  sqlite3* db_;
  // A prepared statement keeps a closed connection allocated until it goes,
  // so the address above always names the connection this was made for.
  sqlite::Statement holdsConnection_;
  int64_t totalLinks_ = 0;
  int64_t changesAtBuild_ = 0;
  std::vector<CategoryWeight> weights_;       // by category
  std::unordered_map<int64_t, Texts> texts_;  // by word id
  std::unordered_map<int64_t, std::vector<int64_t>> categoriesOf_;
  std::unordered_map<int64_t, std::vector<int64_t>> linked_;  // category -> word ids, ascending
  std::map<std::string, std::map<int64_t, std::string>> names_;
  std::map<int64_t, int64_t> tiers_;  // category -> tier, for those above everyday
};

// The lookup of the word store the boards draw from, owned by the
// application and reached as ctx.services.wordLookup: made on first use, and
// made again when the store was written to since. What it hands out holds
// until then, so the category names a board was drawn with stay valid while
// its pairs are checked.
class CurrentWordLookup {
 public:
  explicit CurrentWordLookup(sqlite3* words) : words_(words) {}
  WordLookup& get();

 private:
  sqlite3* words_;
  std::unique_ptr<WordLookup> lookup_;
};

}  // namespace app
