// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/sqlite_database.h"

#include <sqlite3.h>

namespace server {
namespace {

constexpr int kBusyTimeoutMs = 5000;

class SqliteConnection : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw DatabaseError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    run("PRAGMA journal_mode = WAL");
    run("PRAGMA foreign_keys = ON");
    run("PRAGMA synchronous = NORMAL");
  }
  ~SqliteConnection() override { sqlite3_close_v2(db_); }

  Dialect dialect() const override { return Dialect::SQLite; }

  Rows run(std::string_view sql, const Values& values) override {
    sqlite3_stmt* raw = nullptr;
    check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, sqlite3_finalize);
    for (size_t i = 0; i < values.size(); ++i) bind(raw, static_cast<int>(i + 1), values[i]);
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(raw);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) check(rc);
      Row row;
      const int columns = sqlite3_column_count(raw);
      for (int c = 0; c < columns; ++c) {
        const int type = sqlite3_column_type(raw, c);
        if (type == SQLITE_NULL) {
          row.emplace_back();
        } else if (type == SQLITE_BLOB) {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, c));
          row.emplace_back(std::string(bytes, sqlite3_column_bytes(raw, c)));
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
          row.emplace_back(std::string(text, sqlite3_column_bytes(raw, c)));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  bool transaction(const std::function<bool()>& work) override {
    // IMMEDIATE takes the write lock at once: a read-then-write inside never
    // meets another writer half-way.
    run("BEGIN IMMEDIATE");
    bool commit = false;
    try {
      commit = work();
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    run(commit ? "COMMIT" : "ROLLBACK");
    return commit;
  }

 private:
  Rows run(const char* sql) { return run(std::string_view(sql), {}); }

  void bind(sqlite3_stmt* stmt, int index, const Value& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
      check(sqlite3_bind_int64(stmt, index, *number));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      check(sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT));
    } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
      check(sqlite3_bind_blob(stmt, index, bytes->data.data(), static_cast<int>(bytes->data.size()),
                              SQLITE_TRANSIENT));
    } else {
      check(sqlite3_bind_null(stmt, index));
    }
  }

  void check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw DatabaseError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
