// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sqlite_util.h"

namespace app::sqlite {
namespace {

// The low byte is the primary code: SQLITE_IOERR_READ, 266, becomes SQLITE_IOERR, 10.
[[noreturn]] void fail(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw Error(rc & 0xFF, message);
}

// Some failures (a full disk, an I/O error) end the transaction by themselves;
// whatever is still open goes. Its own failure would only hide the first one.
void rollBackWhatIsOpen(sqlite3* db) {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

Connection open(const std::string& filename, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(filename.c_str(), &raw, flags, nullptr);
  // Owned before the check, because a failed open can still hand back a handle that must be
  // closed.
  Connection db(raw);
  if (rc != SQLITE_OK) fail(raw, rc);
  sqlite3_extended_result_codes(raw, 0);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

void exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
}

void useWriteAheadLog(sqlite3* db) {
  // The result is ignored: without the log the database still works in its present journal mode.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
}

void inWriteTransaction(sqlite3* db, const std::function<void()>& work) {
  // IMMEDIATE takes the write lock at once, so a busy file fails before any work is done. It
  // stands outside the try, with nothing yet to roll back.
  exec(db, "BEGIN IMMEDIATE");
  try {
    work();
    exec(db, "COMMIT");
  } catch (...) {
    rollBackWhatIsOpen(db);
    throw;
  }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

Statement& Statement::bind(int index, int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller may pass a temporary.
  check(sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Statement& Statement::bindNull(int index) {
  check(sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bindValue(int index, const sqlite3_value* value) {
  check(sqlite3_bind_value(stmt_, index, value));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const Error error(rc & 0xFF, sqlite3_errmsg(db_));
  sqlite3_reset(stmt_);
  throw error;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // NULL reads as an empty text; callers that must tell the two apart ask for columnType.
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) fail(db_, rc);
}

}  // namespace app::sqlite
