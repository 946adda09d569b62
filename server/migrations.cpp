// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/migrations.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace server {
namespace {

struct Migration {
  int version;
  std::vector<const char*> statements;  // {id}, {int}, {blob} are filled in per dialect
  // Moves data the statements cannot, in the same transaction.
  std::function<void(Connection&, const std::filesystem::path& screenshotDir)> then = {};
};

std::optional<std::string> fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Screenshots filed as paths under the data folder come into the database,
// so that copies of the server share nothing else. The files stay where they
// are; a path that leads nowhere files nothing.
void importScreenshotFiles(Connection& db, const std::filesystem::path& screenshotDir) {
  const Rows filed = db.run(
      "SELECT id, screenshot FROM error_reports WHERE screenshot IS NOT NULL AND picture IS NULL");
  for (const Row& row : filed) {
    const std::filesystem::path stored = row[1].value_or("");
    auto bytes = fileBytes(stored);
    if (!bytes && !screenshotDir.empty()) bytes = fileBytes(screenshotDir / stored.filename());
    if (!bytes) {
      std::cerr << "screenshot of report " << *row[0] << " not found at " << stored.string()
                << ": left out\n";
      continue;
    }
    db.run("UPDATE error_reports SET picture = ? WHERE id = ?",
           {Bytes{std::move(*bytes)}, integerColumn(row, 0)});
  }
}

// Never edit a step that has shipped: add a new one.
const std::vector<Migration>& migrations() {
  static const std::vector<Migration> steps = {
      {1,
       {"CREATE TABLE players (id {id}, device_id TEXT NOT NULL, name TEXT NOT NULL, "
        "country TEXT, system {int}, push_token TEXT, created {int} NOT NULL, seen {int})",
        "CREATE INDEX players_device ON players (device_id)",
        "CREATE TABLE notifications (id {id}, player_id {int} NOT NULL REFERENCES players (id), "
        "kind {int} NOT NULL, due {int} NOT NULL, created {int} NOT NULL)",
        "CREATE INDEX notifications_player ON notifications (player_id)",
        "CREATE TABLE error_reports (id {id}, game_name TEXT, report TEXT NOT NULL, "
        "screenshot TEXT, created {int} NOT NULL)",
        "CREATE TABLE server_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE promo_codes (id {id}, code TEXT NOT NULL UNIQUE, value {int} NOT NULL, "
        "total {int} NOT NULL, redeemed {int} NOT NULL DEFAULT 0, expires {int}, "
        "created {int} NOT NULL, CHECK (redeemed <= total))",
        "CREATE TABLE redemptions (code_id {int} NOT NULL REFERENCES promo_codes (id), "
        "device_id TEXT NOT NULL, redeemed_at {int} NOT NULL, PRIMARY KEY (code_id, device_id))"}},
      {2,
       {"ALTER TABLE error_reports ADD COLUMN picture {blob}",
        "CREATE INDEX error_reports_created ON error_reports (created)"},
       importScreenshotFiles},
  };
  return steps;
}

std::string forDialect(std::string sql, Dialect dialect) {
  const bool lite = dialect == Dialect::SQLite;
  const std::pair<std::string, std::string> fills[] = {
      {"{id}", lite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY"},
      {"{int}", lite ? "INTEGER" : "BIGINT"},
      {"{blob}", lite ? "BLOB" : "BYTEA"}};
  for (const auto& [mark, text] : fills) {
    for (auto at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at)) {
      sql.replace(at, mark.size(), text);
    }
  }
  return sql;
}

int currentVersion(Connection& db) {
  const Rows rows = db.run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return rows.empty() ? 0 : static_cast<int>(integerColumn(rows[0], 0));
}

}  // namespace

int latestSchemaVersion() {
  return migrations().back().version;
}

int migrate(Connection& db, const std::filesystem::path& screenshotDir) {
  const Dialect dialect = db.dialect();
  int applied = 0;
  db.transaction([&] {
    if (dialect == Dialect::PostgreSQL) {
      // One migrating copy at a time; the others wait here, then find it done.
      db.run("SELECT pg_advisory_xact_lock(7142001)");
    }
    db.run(
        forDialect("CREATE TABLE IF NOT EXISTS schema_migrations (version {int} PRIMARY KEY, "
                   "applied {int} NOT NULL)",
                   dialect));
    const int current = currentVersion(db);
    if (current > latestSchemaVersion()) {
      throw DatabaseError("the database has schema " + std::to_string(current) +
                          ", newer than this server (" + std::to_string(latestSchemaVersion()) +
                          ")");
    }
    for (const Migration& step : migrations()) {
      if (step.version <= current) continue;
      for (const char* statement : step.statements) db.run(forDialect(statement, dialect));
      if (step.then) step.then(db, screenshotDir);
      db.run("INSERT INTO schema_migrations (version, applied) VALUES (?, ?)",
             {int64_t{step.version}, static_cast<int64_t>(std::time(nullptr))});
      ++applied;
    }
    return true;
  });
  return applied;
}

}  // namespace server
