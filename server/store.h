// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the server remembers, as operations on the database: players,
// push tokens, notification schedules, error reports, the advertisement
// sequence and promotional codes. Each operation leases a connection for its
// own duration; nothing is kept between calls, so any number of servers can
// share one database.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

using WallClock = std::function<int64_t()>;  // Unix seconds
int64_t systemSeconds();

struct Player {
  int64_t id = 0;
  std::string deviceId, name, country;
  std::optional<int64_t> system;
  std::string pushToken;
  int64_t created = 0;
  std::optional<int64_t> seen;  // the last check or update, to the minute
};

struct ScheduledNotification {
  int64_t kind = 0;
  int64_t delaySeconds = 0;
};

struct PendingNotification {
  int64_t playerId = 0, kind = 0, due = 0;
};

struct ErrorReport {
  int64_t id = 0;
  std::string gameName, report;
  int64_t screenshotBytes = 0;  // 0: none
  int64_t created = 0;
};

struct PromoCode {
  std::string code;
  int64_t value = 0, total = 0, redeemed = 0;
  std::optional<int64_t> expires;  // Unix seconds; redemptions stop then
  int64_t created = 0;
};

enum class Redemption { Accepted, UnknownCode, Expired, AlreadyRedeemed, UsedUp };

struct ErrorReporting {
  bool reports = true, screenshots = true;
};

class Store {
 public:
  explicit Store(ConnectionPool& pool, WallClock clock = systemSeconds)
      : pool_(pool), clock_(std::move(clock)) {}

  bool healthy();

  // Players
  // The device's player: a new one, or the one it registered before.
  int64_t addPlayer(const std::string& name, const std::string& deviceId);
  // Whether the player exists; notes that it was seen, at most once a minute.
  bool hasPlayer(int64_t id);
  bool setPlayerInfo(int64_t id, const std::string& country, int64_t system);
  bool setPushToken(int64_t id, const std::string& token);
  std::optional<Player> player(int64_t id);
  std::vector<Player> players();
  // Replaces the player's pending schedule; false for an unknown player.
  bool scheduleNotifications(int64_t id, const std::vector<ScheduledNotification>& schedule);
  std::vector<PendingNotification> notifications(int64_t playerId);

  // Error reports
  ErrorReporting errorReporting();
  void setErrorReporting(ErrorReporting switches);
  int64_t addErrorReport(const std::string& gameName, const std::string& report);
  // Files `jpeg` as the report's screenshot, in the database, unless it has
  // one already (or no such report exists): then false and nothing changes.
  bool claimScreenshot(int64_t reportId, const std::string& jpeg);
  // The report's screenshot; nothing when it has none.
  std::optional<std::string> screenshot(int64_t reportId);
  std::vector<ErrorReport> recentErrorReports(int limit);
  // Deletes the reports, their screenshots with them, filed `ageSeconds` or
  // more ago; how many went.
  int64_t pruneErrorReports(int64_t ageSeconds);

  // Advertisement sequence: the period first, then the networks.
  std::vector<std::string> adSequence();
  void setAdSequence(const std::vector<std::string>& sequence);

  // Promotional codes
  // False when the code exists already.
  bool addPromoCode(const PromoCode& code);
  std::vector<PromoCode> promoCodes();
  // One redemption per device and code, never more than the code's total in
  // all, also when requests race.
  Redemption redeem(const std::string& code, const std::string& deviceId);
  int64_t redemptionCount(const std::string& code);

 private:
  std::string setting(Connection& db, const std::string& name, const std::string& fallback);
  void putSetting(Connection& db, const std::string& name, const std::string& value);

  ConnectionPool& pool_;
  WallClock clock_;
};

// The sequence the game starts with before a server ever answered.
const std::vector<std::string>& defaultAdSequence();

}  // namespace server
