// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small RAII wrappers over the SQLite C interface: an owned connection, a
// prepared statement that is finalised on scope exit, and errors as exceptions.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app::sqlite {

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  // The primary result code (SQLITE_NOTADB, SQLITE_CORRUPT, ...).
  int code() const { return code_; }

 private:
  int code_;
};

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// How long a statement waits for a lock another connection holds (a second
// copy of the game on the same data folder) before it fails as busy.
inline constexpr int kBusyTimeoutMs = 1000;

// Opens `filename` with the given SQLITE_OPEN_* flags and the busy timeout;
// throws Error on failure.
Connection open(const std::string& filename, int flags);

// Runs SQL without parameters (schema statements, transactions).
void exec(sqlite3* db, const char* sql);

// For files of many small writes (counters, a board's history, the
// advertisement rotation's place): the write-ahead log keeps each one to a
// single append without waiting for the disk, so a write costs no frame;
// committed writes survive the game being killed, only a power cut can lose
// the last ones. Best effort: a file that cannot switch keeps its journal.
void useWriteAheadLog(sqlite3* db);

// Runs `work` in one write transaction. BEGIN IMMEDIATE takes the write lock
// first, waiting out another connection's writes, so that nothing inside can
// fail on a snapshot another connection has moved past. When `work` or the
// commit throws, whatever is still open is rolled back and the first error,
// the one that says what went wrong, is the one thrown.
void inWriteTransaction(sqlite3* db, const std::function<void()>& work);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  // Parameters count from 1, as in SQLite.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindNull(int index);
  Statement& bindValue(int index, const sqlite3_value* value);

  // True while a result row is ready; false once the statement is done. A
  // failed step resets the statement before it throws, so that no failed
  // statement stays in progress and holds up the end of a transaction.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  int columnType(int column) const { return sqlite3_column_type(stmt_, column); }
  int64_t columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string columnText(int column) const;
  sqlite3_value* columnValue(int column) const { return sqlite3_column_value(stmt_, column); }

 private:
  void check(int rc) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace app::sqlite
