// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/word_store.h"
#include "engine/system_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {
namespace {

// The pairs of one board: 28 words from 14 categories.
constexpr size_t kPairsPerBoard = 14;

// The text of a column as its bytes; nothing for NULL.
std::optional<std::string> bytesOf(sqlite3_value* value) {
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The length is asked for after the text, because sqlite3_value_text may convert the value and
  // so change its size. Passing it explicitly keeps bytes that follow an embedded NUL.
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
}

// NULL is not bad text: it is neither reported nor replaced, just copied as NULL.
bool isBadText(sqlite3_value* value) {
  const auto bytes = bytesOf(value);
  return bytes && !isPlayableText(*bytes);
}

struct CopiedTable {
  const char* select;
  const char* insert;
  int columns = 3;
};

// In this order: categories, then word_links, then words. A words.db made
// before categories had tiers gives each a NULL tier, which draws as everyday.
constexpr CopiedTable kTieredCategories = {
    "SELECT id, name_ru, name_en, tier FROM categories",
    "INSERT INTO categories (id, name_ru, name_en, tier) VALUES (?1, ?2, ?3, ?4)", 4};
// In this order: categories, then word_links, then words.
constexpr CopiedTable kTables[] = {
    {"SELECT id, name_ru, name_en FROM categories",
     "INSERT INTO categories (id, name_ru, name_en) VALUES (?1, ?2, ?3)"},
    {"SELECT id, word, category FROM word_links",
     "INSERT INTO word_links (id, word, category) VALUES (?1, ?2, ?3)"},
    {"SELECT id, word_ru, word_en FROM words",
     "INSERT INTO words (id, word_ru, word_en) VALUES (?1, ?2, ?3)"},
};

void copyRows(sqlite3* from, sqlite3* to, const CopiedTable& table, bool wordTexts) {
  sqlite::Statement select(from, table.select);
  sqlite::Statement insert(to, table.insert);
  while (select.step()) {
    for (int column = 0; column < table.columns; ++column) {
      sqlite3_value* value = select.columnValue(column);
      if (wordTexts && column > 0 && isBadText(value)) {
        insert.bindNull(column + 1);
      } else {
        insert.bindValue(column + 1, value);
      }
    }
    insert.run();
    insert.reset();
  }
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
  sqlite::Statement select(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  select.bind(1, std::string_view(table)).bind(2, std::string_view(column));
  return select.step();
}

}  // namespace

bool isPlayableText(std::string_view text) {
  // dump() throws type_error on invalid UTF-8, which makes the serializer itself the test. An
  // empty text passes here; playableByCategory rules it out separately.
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

namespace {

// Words with a playable, non-empty text in `column`, by category (never 0).
std::map<int64_t, std::set<int64_t>> playableByCategory(sqlite3* source, const char* column) {
  // A column name cannot be a bound parameter, so it is joined into the SQL; checkWordList passes
  // only its two literals.
  sqlite::Statement select(source, std::string("SELECT l.category, w.id, w.") + column +
                                       " FROM word_links l JOIN words w ON w.id = l.word "
                                       "WHERE l.category <> 0");
  std::map<int64_t, std::set<int64_t>> words;
  while (select.step()) {
    const auto text = bytesOf(select.columnValue(2));
    if (text && !text->empty() && isPlayableText(*text)) {
      words[select.columnInt(0)].insert(select.columnInt(1));
    }
  }
  return words;
}

// Categories with the fewest words first, each taking two words no earlier
// one took: enough of them fill a board.
bool fillsABoard(const std::map<int64_t, std::set<int64_t>>& words) {
  std::vector<const std::set<int64_t>*> categories;
  for (const auto& [category, members] : words) categories.push_back(&members);
  std::stable_sort(categories.begin(), categories.end(),
                   [](const auto* a, const auto* b) { return a->size() < b->size(); });
  std::set<int64_t> taken;
  size_t pairs = 0;
  for (const auto* members : categories) {
    std::vector<int64_t> free;
    for (const int64_t word : *members) {
      if (!taken.contains(word)) free.push_back(word);
      if (free.size() == 2) break;
    }
    if (free.size() < 2) continue;
    taken.insert(free.begin(), free.end());
    if (++pairs == kPairsPerBoard) return true;
  }
  return false;
}

void reportBadWords(sqlite3* source, std::ostream& report) {
  sqlite::Statement select(source, "SELECT id, word_ru, word_en FROM words ORDER BY id");
  while (select.step()) {
    for (const auto& [column, language] : {std::pair{1, "Russian"}, std::pair{2, "English"}}) {
      if (isBadText(select.columnValue(column))) {
        report << "words.db: the " << language << " text of word " << select.columnInt(0)
               << " is not valid UTF-8; it is left out of play\n";
      }
    }
  }
}

}  // namespace

void checkWordList(sqlite3* source, const std::filesystem::path& path, std::ostream& report) {
  try {
    for (const char* column : {"word_ru", "word_en"}) {
      if (!fillsABoard(playableByCategory(source, column))) throw WordStoreError(path);
    }
    // Reached only when both languages can fill a board, so a rejected list produces an exception
    // and no report lines.
    reportBadWords(source, report);
  } catch (const sqlite::Error&) {
    throw WordStoreError(path);
  }
}

WordStoreError::WordStoreError(const std::filesystem::path& wordsDb)
    : std::runtime_error("The word list is missing or damaged: " + engine::utf8FromPath(wordsDb)),
      path_(wordsDb) {}

WordStore::WordStore() : db_(sqlite::open(":memory:", SQLITE_OPEN_READWRITE)) {
  sqlite::exec(db_.get(),
               "CREATE TABLE categories (id INTEGER, name_ru TEXT, name_en TEXT, tier INTEGER);"
               "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
               "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);"
               "CREATE INDEX cat ON word_links (category ASC);");
}

void WordStore::fillFrom(const std::filesystem::path& wordsDb) {
  try {
    const sqlite::Connection source =
        sqlite::open(engine::utf8FromPath(wordsDb), SQLITE_OPEN_READONLY);
    sqlite::exec(db_.get(), "BEGIN");
    try {
      const bool tiered = hasColumn(source.get(), "categories", "tier");
      for (const auto& table : kTables) {
        const bool categories = &table == &kTables[0];
        copyRows(source.get(), db_.get(), categories && tiered ? kTieredCategories : table,
                 &table == &kTables[2]);
      }
      sqlite::exec(db_.get(), "COMMIT");
    } catch (...) {
      sqlite::exec(db_.get(), "ROLLBACK");
      throw;
    }
  } catch (const sqlite::Error&) {
    throw WordStoreError(wordsDb);
  }
}

}  // namespace app
