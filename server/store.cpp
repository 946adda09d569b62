// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store.h"

#include <ctime>

#include <nlohmann/json.hpp>

namespace server {
namespace {

constexpr const char* kAdSequence = "ad_sequence";
constexpr const char* kErrorReports = "error_reports";
constexpr const char* kErrorScreenshots = "error_screenshots";

std::string text(const std::optional<std::string>& column) {
  return column.value_or("");
}

std::optional<int64_t> optionalInteger(const Row& row, size_t column) {
  if (!row[column]) return std::nullopt;
  return integerColumn(row, column);
}

Player playerOf(const Row& r) {
  return {integerColumn(r, 0),   text(r[1]), text(r[2]),          text(r[3]),
          optionalInteger(r, 4), text(r[5]), integerColumn(r, 6), optionalInteger(r, 7)};
}

constexpr const char* kPlayerColumns =
    "SELECT id, device_id, name, country, system, push_token, created, seen FROM players";

// "Last seen" is kept to the minute: written on every check, it would make
// each check of a known player wait for the database's write lock.
constexpr int64_t kSeenPrecision = 60;

}  // namespace

int64_t systemSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

const std::vector<std::string>& defaultAdSequence() {
  static const std::vector<std::string> sequence = {"300", "appodeal"};
  return sequence;
}

bool Store::healthy() {
  try {
    auto db = pool_.acquire();
    return !db->run("SELECT 1").empty();
  } catch (const DatabaseError&) {
    return false;
  }
}

int64_t Store::addPlayer(const std::string& name, const std::string& deviceId) {
  auto db = pool_.acquire();
  const int64_t now = clock_();
  int64_t id = 0;
  db->transaction([&] {
    // Two first launches of one device racing each other register it once:
    // SQLite's write lock from the start orders them, on PostgreSQL a lock on
    // the device's name does.
    if (db->dialect() == Dialect::PostgreSQL) {
      db->run("SELECT pg_advisory_xact_lock(7142002, hashtext(?))", {deviceId});
    }
    // The first player of the device: a replayed registration, or one from
    // before devices were registered once, names no other.
    const Rows known =
        db->run("SELECT id FROM players WHERE device_id = ? ORDER BY id LIMIT 1", {deviceId});
    if (!known.empty()) {
      id = integerColumn(known[0], 0);
      return true;
    }
    const Rows rows = db->run(
        "INSERT INTO players (device_id, name, created, seen) VALUES (?, ?, ?, ?) RETURNING id",
        {deviceId, name, now, now});
    id = integerColumn(rows.at(0), 0);
    return true;
  });
  return id;
}

bool Store::hasPlayer(int64_t id) {
  auto db = pool_.acquire();
  const Rows rows = db->run("SELECT seen FROM players WHERE id = ?", {id});
  if (rows.empty()) return false;
  const int64_t now = clock_();
  if (const auto seen = optionalInteger(rows[0], 0); !seen || now - *seen >= kSeenPrecision) {
    // Of checks racing past the minute, one writes; the others match nothing.
    db->run("UPDATE players SET seen = ? WHERE id = ? AND (seen IS NULL OR seen <= ?)",
            {now, id, now - kSeenPrecision});
  }
  return true;
}

bool Store::setPlayerInfo(int64_t id, const std::string& country, int64_t system) {
  auto db = pool_.acquire();
  return !db->run("UPDATE players SET country = ?, system = ?, seen = ? WHERE id = ? RETURNING id",
                  {country, system, clock_(), id})
              .empty();
}

bool Store::setPushToken(int64_t id, const std::string& token) {
  auto db = pool_.acquire();
  return !db->run("UPDATE players SET push_token = ? WHERE id = ? RETURNING id", {token, id})
              .empty();
}

std::optional<Player> Store::player(int64_t id) {
  auto db = pool_.acquire();
  const Rows rows = db->run(std::string(kPlayerColumns) + " WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return playerOf(rows[0]);
}

std::vector<Player> Store::players() {
  auto db = pool_.acquire();
  std::vector<Player> all;
  for (const Row& r : db->run(std::string(kPlayerColumns) + " ORDER BY id")) {
    all.push_back(playerOf(r));
  }
  return all;
}

bool Store::scheduleNotifications(int64_t id, const std::vector<ScheduledNotification>& schedule) {
  auto db = pool_.acquire();
  const int64_t now = clock_();
  return db->transaction([&] {
    if (db->run("SELECT id FROM players WHERE id = ?", {id}).empty()) return false;
    db->run("DELETE FROM notifications WHERE player_id = ?", {id});
    for (const auto& entry : schedule) {
      db->run("INSERT INTO notifications (player_id, kind, due, created) VALUES (?, ?, ?, ?)",
              {id, entry.kind, now + entry.delaySeconds, now});
    }
    return true;
  });
}

std::vector<PendingNotification> Store::notifications(int64_t playerId) {
  auto db = pool_.acquire();
  std::vector<PendingNotification> pending;
  for (const Row& r : db->run(
           "SELECT player_id, kind, due FROM notifications WHERE player_id = ? ORDER BY due, id",
           {playerId})) {
    pending.push_back({integerColumn(r, 0), integerColumn(r, 1), integerColumn(r, 2)});
  }
  return pending;
}

std::string Store::setting(Connection& db, const std::string& name, const std::string& fallback) {
  const Rows rows = db.run("SELECT value FROM server_settings WHERE name = ?", {name});
  return rows.empty() ? fallback : text(rows[0][0]);
}

void Store::putSetting(Connection& db, const std::string& name, const std::string& value) {
  db.run(
      "INSERT INTO server_settings (name, value) VALUES (?, ?) "
      "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
      {name, value});
}

ErrorReporting Store::errorReporting() {
  auto db = pool_.acquire();
  return {setting(*db, kErrorReports, "1") == "1", setting(*db, kErrorScreenshots, "1") == "1"};
}

void Store::setErrorReporting(ErrorReporting switches) {
  auto db = pool_.acquire();
  db->transaction([&] {
    putSetting(*db, kErrorReports, switches.reports ? "1" : "0");
    putSetting(*db, kErrorScreenshots, switches.screenshots ? "1" : "0");
    return true;
  });
}

int64_t Store::addErrorReport(const std::string& gameName, const std::string& report) {
  auto db = pool_.acquire();
  const Rows rows = db->run(
      "INSERT INTO error_reports (game_name, report, created) VALUES (?, ?, ?) RETURNING id",
      {gameName, report, clock_()});
  return integerColumn(rows.at(0), 0);
}

bool Store::claimScreenshot(int64_t reportId, const std::string& jpeg) {
  auto db = pool_.acquire();
  return !db->run(
                "UPDATE error_reports SET picture = ? WHERE id = ? AND picture IS NULL "
                "RETURNING id",
                {Bytes{jpeg}, reportId})
              .empty();
}

std::optional<std::string> Store::screenshot(int64_t reportId) {
  auto db = pool_.acquire();
  const Rows rows = db->run("SELECT picture FROM error_reports WHERE id = ?", {reportId});
  if (rows.empty()) return std::nullopt;
  return rows[0][0];
}

std::vector<ErrorReport> Store::recentErrorReports(int limit) {
  auto db = pool_.acquire();
  std::vector<ErrorReport> reports;
  for (const Row& r : db->run("SELECT id, game_name, report, COALESCE(LENGTH(picture), 0), created "
                              "FROM error_reports ORDER BY id DESC LIMIT ?",
                              {int64_t{limit}})) {
    reports.push_back(
        {integerColumn(r, 0), text(r[1]), text(r[2]), integerColumn(r, 3), integerColumn(r, 4)});
  }
  return reports;
}

int64_t Store::pruneErrorReports(int64_t ageSeconds) {
  auto db = pool_.acquire();
  return static_cast<int64_t>(
      db->run("DELETE FROM error_reports WHERE created <= ? RETURNING id", {clock_() - ageSeconds})
          .size());
}

std::vector<std::string> Store::adSequence() {
  auto db = pool_.acquire();
  const std::string stored = setting(*db, kAdSequence, "");
  const auto parsed = nlohmann::json::parse(stored, nullptr, false);
  if (!parsed.is_array() || parsed.empty()) return defaultAdSequence();
  std::vector<std::string> sequence;
  for (const auto& entry : parsed) {
    if (entry.is_string()) sequence.push_back(entry.get<std::string>());
  }
  return sequence;
}

void Store::setAdSequence(const std::vector<std::string>& sequence) {
  auto db = pool_.acquire();
  putSetting(*db, kAdSequence, nlohmann::json(sequence).dump());
}

bool Store::addPromoCode(const PromoCode& code) {
  auto db = pool_.acquire();
  Value expires;
  if (code.expires) expires = *code.expires;
  return !db->run(
                "INSERT INTO promo_codes (code, value, total, expires, created) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (code) DO NOTHING RETURNING id",
                {code.code, code.value, code.total, expires, clock_()})
              .empty();
}

std::vector<PromoCode> Store::promoCodes() {
  auto db = pool_.acquire();
  std::vector<PromoCode> codes;
  for (const Row& r :
       db->run("SELECT code, value, total, redeemed, expires, created FROM promo_codes "
               "ORDER BY created, id")) {
    codes.push_back({text(r[0]), integerColumn(r, 1), integerColumn(r, 2), integerColumn(r, 3),
                     optionalInteger(r, 4), integerColumn(r, 5)});
  }
  return codes;
}

Redemption Store::redeem(const std::string& code, const std::string& deviceId) {
  auto db = pool_.acquire();
  const int64_t now = clock_();
  Redemption outcome = Redemption::UnknownCode;
  db->transaction([&] {
    const Rows found = db->run("SELECT id, expires FROM promo_codes WHERE code = ?", {code});
    if (found.empty()) return false;
    const int64_t id = integerColumn(found[0], 0);
    if (const auto expires = optionalInteger(found[0], 1); expires && now >= *expires) {
      outcome = Redemption::Expired;
      return false;
    }
    // The unique key admits one row per device and code; a racing twin waits
    // on it and then finds the row taken.
    if (db->run("INSERT INTO redemptions (code_id, device_id, redeemed_at) VALUES (?, ?, ?) "
                "ON CONFLICT DO NOTHING RETURNING code_id",
                {id, deviceId, now})
            .empty()) {
      outcome = Redemption::AlreadyRedeemed;
      return false;
    }
    // The row lock of this update orders racing redemptions; each sees the
    // count the one before it left.
    if (db->run("UPDATE promo_codes SET redeemed = redeemed + 1 "
                "WHERE id = ? AND redeemed < total RETURNING id",
                {id})
            .empty()) {
      outcome = Redemption::UsedUp;
      return false;
    }
    outcome = Redemption::Accepted;
    return true;
  });
  return outcome;
}

int64_t Store::redemptionCount(const std::string& code) {
  auto db = pool_.acquire();
  const Rows rows = db->run(
      "SELECT COUNT(*) FROM redemptions r JOIN promo_codes c ON c.id = r.code_id WHERE c.code = ?",
      {code});
  return integerColumn(rows.at(0), 0);
}

}  // namespace server
