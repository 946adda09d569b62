// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_database.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace wordsdb {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

// SQLite usually hands back a handle even when opening fails, so it goes into the owner before the
// result is checked; otherwise a failed open would leak it.
Connection open(const std::filesystem::path& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    // With no handle there is nothing to ask for an error message, so only the path is reported.
    if (!db) throw DatabaseError("cannot open " + path.string());
    fail(db.get(), "cannot open " + path.string());
  }
  return db;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A throwing constructor skips the destructor, but SQLite leaves stmt_ null when preparing
    // fails, so nothing is left to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  void bind(int index, int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
  void bind(int index, const Text& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the text need not outlive the call. An
    // absent text becomes NULL, while an empty one stays an empty string.
    check(text ? sqlite3_bind_text(stmt_, index, text->data(), int(text->size()), SQLITE_TRANSIENT)
               : sqlite3_bind_null(stmt_, index));
  }
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, "step");
    return false;
  }
  // The reset makes the statement ready for the next row but keeps its bindings, so callers must
  // bind all parameters again for each row.
  void runAndReset() {
    step();
    check(sqlite3_reset(stmt_));
  }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  Text text(int column) const {
    // The type is asked first because NULL would otherwise give a null pointer to build the string
    // from.
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return std::string(p, size_t(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The same columns as the game's word store, without constraints.
constexpr const char* kSchema =
    "CREATE TABLE categories (id INTEGER, name_ru TEXT, name_en TEXT, tier INTEGER);"
    "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
    "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);";

void insertRows(sqlite3* db, const WordList& list) {
  Statement category(db, "INSERT INTO categories (id, name_ru, name_en, tier) VALUES (?, ?, ?, ?)");
  for (const auto& c : list.categories) {
    category.bind(1, c.id);
    category.bind(2, c.name_ru);
    category.bind(3, c.name_en);
    category.bind(4, int64_t{c.tier});
    category.runAndReset();
  }
  Statement link(db, "INSERT INTO word_links (id, word, category) VALUES (?, ?, ?)");
  for (const auto& l : list.links) {
    link.bind(1, l.id);
    link.bind(2, l.word);
    link.bind(3, l.category);
    link.runAndReset();
  }
  Statement word(db, "INSERT INTO words (id, word_ru, word_en) VALUES (?, ?, ?)");
  for (const auto& w : list.words) {
    word.bind(1, w.id);
    word.bind(2, w.word_ru);
    word.bind(3, w.word_en);
    word.runAndReset();
  }
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
  Statement select(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  select.bind(1, Text{table});
  select.bind(2, Text{column});
  return select.step();
}

}  // namespace

void writeWordTables(sqlite3* db, const WordList& list) {
  exec(db, kSchema);
  // One transaction around the inserts spares a commit per row. The caller must not have a
  // transaction open, since SQLite refuses a nested BEGIN, and the tables must not exist yet.
  exec(db, "BEGIN");
  insertRows(db, list);
  exec(db, "COMMIT");
}

void writeWordDatabase(const WordList& list, const std::filesystem::path& path) {
  auto partial = path;
  partial += ".partial";
  std::error_code ignored;
  // A leftover from an interrupted run would already hold the tables and make CREATE TABLE fail.
  std::filesystem::remove(partial, ignored);
  {
    auto db = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    writeWordTables(db.get(), list);
  }
  std::error_code ec;
  // The connection went out of scope above, so the database is closed before its file is renamed.
  std::filesystem::rename(partial, path, ec);
  if (ec) throw DatabaseError("cannot replace " + path.string() + ": " + ec.message());
}

WordList readWordDatabase(const std::filesystem::path& path) {
  auto db = open(path, SQLITE_OPEN_READONLY);
  WordList list;
  // A words.db made before categories had tiers holds everyday ones only.
  const bool tiers = hasColumn(db.get(), "categories", "tier");
  Statement categories(db.get(),
                       tiers ? "SELECT id, name_ru, name_en, tier FROM categories ORDER BY id"
                             : "SELECT id, name_ru, name_en, 1 FROM categories ORDER BY id");
  while (categories.step())
    list.categories.push_back({categories.integer(0), categories.text(1), categories.text(2),
                               static_cast<int>(categories.integer(3))});
  Statement links(db.get(), "SELECT id, word, category FROM word_links ORDER BY id");
  while (links.step()) list.links.push_back({links.integer(0), links.integer(1), links.integer(2)});
  Statement words(db.get(), "SELECT id, word_ru, word_en FROM words ORDER BY id");
  while (words.step()) list.words.push_back({words.integer(0), words.text(1), words.text(2)});
  return list;
}

}  // namespace wordsdb
