#include "boards/word_lookup.h"

#include <memory>

#include <nlohmann/json.hpp>

namespace boards {
namespace {

// Rejection draws before the exact (scanning) draw takes over; only a board
// history that excludes most links gets that far.
constexpr int kRejectionTries = 32;

const char* const kBuildCopies =
    "DROP TABLE IF EXISTS temp.board_links;"
    "DROP TABLE IF EXISTS temp.board_weights;"
    "DROP TABLE IF EXISTS temp.board_usable;"
    // Links keep the store's order, which is the order of a word's categories.
    "CREATE TEMP TABLE board_links AS"
    "  SELECT rowid AS link_order, word, category FROM main.word_links;"
    "CREATE INDEX temp.board_links_by_word ON board_links (word, link_order);"
    // Running totals of links per category turn a random link number into its
    // category with one index lookup.
    "CREATE TEMP TABLE board_weights AS"
    "  SELECT category, count(*) AS links, sum(count(*)) OVER (ORDER BY category) AS upto"
    "  FROM main.word_links WHERE category <> 0 GROUP BY category;"
    "CREATE INDEX temp.board_weights_by_upto ON board_weights (upto);"
    // A text that is NULL or empty fails `<> ''`; a word id listed twice counts once.
    "CREATE TEMP TABLE board_usable AS"
    "  SELECT 'ru' AS lang, l.category AS category, w.id AS word, min(w.word_ru) AS text"
    "  FROM main.word_links l JOIN main.words w ON w.id = l.word"
    "  WHERE l.category <> 0 AND w.word_ru <> '' GROUP BY l.category, w.id"
    "  UNION ALL"
    "  SELECT 'en', l.category, w.id, min(w.word_en)"
    "  FROM main.word_links l JOIN main.words w ON w.id = l.word"
    "  WHERE l.category <> 0 AND w.word_en <> '' GROUP BY l.category, w.id;"
    "CREATE INDEX temp.board_usable_by_category ON board_usable (lang, category, word);";

int64_t buildCopies(sqlite3* db) {
  app::sqlite::exec(db, "SAVEPOINT board_copies");
  try {
    app::sqlite::exec(db, kBuildCopies);
    app::sqlite::exec(db, "RELEASE board_copies");
  } catch (...) {
    app::sqlite::exec(db, "ROLLBACK TO board_copies; RELEASE board_copies");
    throw;
  }
  app::sqlite::Statement total(db, "SELECT coalesce(max(upto), 0) FROM temp.board_weights");
  total.step();
  return total.columnInt(0);
}

const char* languageCode(const std::string& lang) {
  return lang == "ru" ? "ru" : "en";
}

}  // namespace

WordLookup::WordLookup(sqlite3* words)
    : db_(words),
      totalLinks_(buildCopies(words)),
      changesAtBuild_(sqlite3_total_changes64(words)),
      pickByTotal_(words,
                   "SELECT category FROM temp.board_weights WHERE upto >= ?1 "
                   "ORDER BY upto LIMIT 1"),
      pickOutside_(words,
                   "SELECT category, links FROM temp.board_weights "
                   "WHERE category NOT IN (SELECT value FROM json_each(?1)) ORDER BY category"),
      usable_(words,
              "SELECT word, text FROM temp.board_usable WHERE lang = ?1 AND category = ?2 "
              "ORDER BY word"),
      categories_(words,
                  "SELECT category FROM temp.board_links WHERE word = ?1 ORDER BY link_order") {}

bool WordLookup::isStale() const {
  return sqlite3_total_changes64(db_) != changesAtBuild_;
}

int64_t WordLookup::randomLinkCategory(const std::set<int64_t>& excluded, engine::Random& random) {
  if (totalLinks_ == 0) return 0;
  // A link drawn from all of them and kept only when it qualifies is a link
  // drawn from the qualifying ones: the same chances, at a lookup a draw.
  for (int attempt = 0; attempt < kRejectionTries; ++attempt) {
    pickByTotal_.bind(1, random.between(1, totalLinks_));
    const bool found = pickByTotal_.step();
    const int64_t category = found ? pickByTotal_.columnInt(0) : 0;
    pickByTotal_.reset();  // a statement left mid-row would lock the copies
    if (found && !excluded.contains(category)) return category;
  }
  return exactLinkCategory(excluded, random);
}

int64_t WordLookup::exactLinkCategory(const std::set<int64_t>& excluded, engine::Random& random) {
  pickOutside_.reset();
  pickOutside_.bind(1, nlohmann::json(excluded).dump());
  std::vector<std::pair<int64_t, int64_t>> weights;
  int64_t total = 0;
  while (pickOutside_.step()) {
    weights.emplace_back(pickOutside_.columnInt(0), pickOutside_.columnInt(1));
    total += weights.back().second;
  }
  pickOutside_.reset();
  if (total == 0) return 0;
  int64_t link = random.between(1, total);
  for (const auto& [category, links] : weights) {
    if (link <= links) return category;
    link -= links;
  }
  return weights.back().first;
}

std::vector<UsableWord> WordLookup::usableWords(int64_t category, const std::string& lang) {
  std::vector<UsableWord> words;
  usable_.reset();
  usable_.bind(1, languageCode(lang)).bind(2, category);
  while (usable_.step()) words.push_back({usable_.columnInt(0), usable_.columnText(1)});
  usable_.reset();
  return words;
}

std::vector<int64_t> WordLookup::categoriesOf(int64_t word) {
  std::vector<int64_t> categories;
  categories_.reset();
  categories_.bind(1, word);
  while (categories_.step()) categories.push_back(categories_.columnInt(0));
  categories_.reset();
  return categories;
}

const std::map<int64_t, std::string>& WordLookup::categoryNames(const std::string& lang) {
  const std::string code = languageCode(lang);
  auto found = names_.find(code);
  if (found != names_.end()) return found->second;
  app::sqlite::Statement select(
      db_,
      code == "ru"
          ? "SELECT id, name_ru FROM main.categories WHERE name_ru IS NOT NULL ORDER BY id, rowid"
          : "SELECT id, name_en FROM main.categories WHERE name_en IS NOT NULL ORDER BY id, rowid");
  std::map<int64_t, std::string> names;
  while (select.step()) names[select.columnInt(0)] = select.columnText(1);
  return names_.emplace(code, std::move(names)).first->second;
}

WordLookup& wordLookupFor(sqlite3* words) {
  static std::unique_ptr<WordLookup> cached;
  if (!cached || cached->db() != words || cached->isStale()) {
    cached.reset();  // its statements go before the copies are made again
    cached = std::make_unique<WordLookup>(words);
  }
  return *cached;
}

}  // namespace boards
