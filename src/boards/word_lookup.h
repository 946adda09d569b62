#pragma once
// The questions board drawing asks the word store, many times per board. The
// store's own tables have only an index on the category of a link, so words
// by id and links by word would be full scans; on first use this keeps, in
// the connection's temp schema, indexed copies of what drawing reads (links
// with their order, link counts per category with running totals, and the
// words that have a text in each language per category). Every per-board
// query is then an index lookup with bound parameters, whatever the size of
// the word list.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sqlite_util.h"
#include "engine/engine.h"

namespace boards {

struct UsableWord {
  int64_t id = 0;
  std::string text;
};

class WordLookup {
 public:
  // Builds the temp tables on `words` (replacing any earlier copy).
  explicit WordLookup(sqlite3* words);
  WordLookup(const WordLookup&) = delete;
  WordLookup& operator=(const WordLookup&) = delete;

  sqlite3* db() const { return db_; }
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

 private:
  int64_t exactLinkCategory(const std::set<int64_t>& excluded, engine::Random& random);

  sqlite3* db_;
  int64_t totalLinks_ = 0;
  int64_t changesAtBuild_ = 0;
  app::sqlite::Statement pickByTotal_;
  app::sqlite::Statement pickOutside_;
  app::sqlite::Statement usable_;
  app::sqlite::Statement categories_;
  std::map<std::string, std::map<int64_t, std::string>> names_;
};

// The lookup of `words`, kept for the life of the process and made again
// when another store is asked for or the store was written to. (Holding
// prepared statements keeps a closed connection allocated until they go, so
// an address here always names the connection it was made for.)
WordLookup& wordLookupFor(sqlite3* words);

}  // namespace boards
