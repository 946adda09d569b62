#include "app/word_store.h"

namespace app {
namespace {

struct CopiedTable {
  const char* select;
  const char* insert;
};

// In this order: categories, then word_links, then words.
constexpr CopiedTable kTables[] = {
    {"SELECT id, name_ru, name_en FROM categories",
     "INSERT INTO categories (id, name_ru, name_en) VALUES (?1, ?2, ?3)"},
    {"SELECT id, word, category FROM word_links",
     "INSERT INTO word_links (id, word, category) VALUES (?1, ?2, ?3)"},
    {"SELECT id, word_ru, word_en FROM words",
     "INSERT INTO words (id, word_ru, word_en) VALUES (?1, ?2, ?3)"},
};

void copyRows(sqlite3* from, sqlite3* to, const CopiedTable& table) {
  sqlite::Statement select(from, table.select);
  sqlite::Statement insert(to, table.insert);
  while (select.step()) {
    for (int column = 0; column < 3; ++column) {
      insert.bindValue(column + 1, select.columnValue(column));
    }
    insert.run();
    insert.reset();
  }
}

}  // namespace

WordStoreError::WordStoreError(const std::filesystem::path& wordsDb)
    : std::runtime_error("The word list is missing or damaged: " + wordsDb.string()),
      path_(wordsDb) {}

WordStore::WordStore() : db_(sqlite::open(":memory:", SQLITE_OPEN_READWRITE)) {
  sqlite::exec(db_.get(),
               "CREATE TABLE categories (id INTEGER, name_ru TEXT, name_en TEXT);"
               "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
               "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);"
               "CREATE INDEX cat ON word_links (category ASC);");
}

void WordStore::fillFrom(const std::filesystem::path& wordsDb) {
  try {
    const sqlite::Connection source = sqlite::open(wordsDb.string(), SQLITE_OPEN_READONLY);
    sqlite::exec(db_.get(), "BEGIN");
    try {
      for (const auto& table : kTables) copyRows(source.get(), db_.get(), table);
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
