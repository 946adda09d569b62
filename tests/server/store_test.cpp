// SPDX-License-Identifier: GPL-3.0-or-later
// The server's records on both back ends: the same cases on SQLite and on a
// throw-away PostgreSQL cluster.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "server/migrations.h"
#include "server/support/store_fixture.h"

namespace {

using server::PromoCode;
using server::Redemption;
using server_test::Backend;
using server_test::StoreTest;

TEST_P(StoreTest, MigrationsRunOnceAndRefuseANewerSchema) {
  // The fixture's schema is up to date already, so no migration is left to apply and the result is
  // 0.
  EXPECT_EQ(server::migrate(*pool_->acquire()), 0) << "a second start changes nothing";
  // Records a version one above the newest this program knows, as a later server would have left
  // it. Migrating must then throw instead of working on a schema it does not understand.
  pool_->acquire()->run("INSERT INTO schema_migrations (version, applied) VALUES (?, 0)",
                        {int64_t{server::latestSchemaVersion() + 1}});
  EXPECT_THROW(server::migrate(*pool_->acquire()), server::DatabaseError);
}

TEST_P(StoreTest, PlayersKeepTheirDeviceCountryAndToken) {
  const int64_t first = store_->addPlayer("Pixel 7 #143300", "dev-a");
  const int64_t second = store_->addPlayer("iPad #x", "dev-b");
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  EXPECT_TRUE(store_->hasPlayer(first));
  // An id 100 past the second player's stands for a player who does not exist. Updating it must
  // report false instead of passing silently.
  EXPECT_FALSE(store_->hasPlayer(second + 100));
  EXPECT_TRUE(store_->setPlayerInfo(first, "RU", 2));
  EXPECT_FALSE(store_->setPlayerInfo(second + 100, "RU", 2));
  EXPECT_TRUE(store_->setPushToken(first, "token-0123456789"));

  const auto player = store_->player(first);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->name, "Pixel 7 #143300");
  EXPECT_EQ(player->deviceId, "dev-a");
  EXPECT_EQ(player->country, "RU");
  EXPECT_EQ(player->system, 2);
  EXPECT_EQ(player->pushToken, "token-0123456789");
  // The store takes its time from the fixture's now_, so the stamp can be compared exactly.
  EXPECT_EQ(player->created, now_);
  EXPECT_EQ(store_->players().size(), 2u);
}

TEST_P(StoreTest, ADeviceRegistersOnePlayerAlsoWhenItsRegistrationsRace) {
  std::vector<int64_t> ids(8, 0);
  std::vector<std::thread> racers;
  for (size_t i = 0; i < ids.size(); ++i) {
    racers.emplace_back([&, i] { ids[i] = store_->addPlayer("p", "one-device"); });
  }
  for (auto& t : racers) t.join();
  for (const int64_t id : ids) EXPECT_EQ(id, ids[0]);
  EXPECT_EQ(store_->players().size(), 1u);
  EXPECT_NE(store_->addPlayer("p", "another-device"), ids[0]);
}

// A check of a known player is a read: "last seen" moves once a minute.
TEST_P(StoreTest, APlayerIsSeenToTheMinute) {
  const int64_t id = store_->addPlayer("p", "seen-device");
  const int64_t registered = now_;
  const struct {
    int64_t after;  // seconds since registration
    int64_t seen;   // since registration, as stored after the check
  } checks[] = {{1, 0}, {59, 0}, {60, 60}, {119, 60}, {120, 120}, {500, 500}};
  for (const auto& c : checks) {
    now_ = registered + c.after;
    ASSERT_TRUE(store_->hasPlayer(id));
    EXPECT_EQ(store_->player(id)->seen, registered + c.seen) << c.after;
  }
}

TEST_P(StoreTest, ANewScheduleReplacesThePendingOne) {
  const int64_t id = store_->addPlayer("p", "d");
  ASSERT_TRUE(store_->scheduleNotifications(id, {{1, 86400}, {1, 172800}, {2, 604800}}));
  // Moving the clock makes the two schedules differ: an 86400 entry left from the first call would
  // be due 1000 seconds too early. If the second call added to the first, there would be five
  // entries instead of two.
  now_ += 1000;
  ASSERT_TRUE(store_->scheduleNotifications(id, {{1, 86400}, {2, 604800}}));
  const auto pending = store_->notifications(id);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].kind, 1);
  EXPECT_EQ(pending[0].due, now_ + 86400);
  EXPECT_EQ(pending[1].due, now_ + 604800);
  EXPECT_FALSE(store_->scheduleNotifications(id + 1, {{1, 1}})) << "no such player";
}

// Every byte value, NUL among them, as a JPEG holds them.
std::string everyByte() {
  std::string bytes = "\xFF\xD8\xFF";
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

TEST_P(StoreTest, AScreenshotIsFiledOncePerReportInTheDatabase) {
  const int64_t id = store_->addErrorReport("Brindlewick HD", R"({"errorMessage":"x"})");
  EXPECT_EQ(store_->screenshot(id), std::nullopt);
  EXPECT_TRUE(store_->claimScreenshot(id, everyByte()));
  EXPECT_FALSE(store_->claimScreenshot(id, "\xFF\xD8\xFFother"));
  EXPECT_FALSE(store_->claimScreenshot(id + 1, everyByte())) << "no such report";
  EXPECT_EQ(store_->screenshot(id), everyByte()) << "byte for byte";
  const auto reports = store_->recentErrorReports(10);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].screenshotBytes, static_cast<int64_t>(everyByte().size()));
  EXPECT_EQ(reports[0].gameName, "Brindlewick HD");
}

TEST_P(StoreTest, PruningRemovesReportsOfTheAgeAndTheirScreenshots) {
  const int64_t old = store_->addErrorReport("g", "{}");
  store_->claimScreenshot(old, everyByte());
  now_ += 10 * 86'400;
  const int64_t edge = store_->addErrorReport("g", "{}");
  const int64_t filedAtEdge = now_;
  now_ += 1;
  const int64_t recent = store_->addErrorReport("g", "{}");
  now_ = filedAtEdge + 2 * 86'400;
  // Two days ago to the second, and older, go; a second younger stays.
  EXPECT_EQ(store_->pruneErrorReports(2 * 86'400), 2);
  EXPECT_EQ(store_->screenshot(old), std::nullopt);
  EXPECT_EQ(store_->screenshot(edge), std::nullopt);
  const auto left = store_->recentErrorReports(10);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, recent);
}

// A database from before screenshots moved into it: the step that adds the
// column brings the files in, by their stored path or by name in the old
// folder, and leaves out a file that is gone.
TEST_P(StoreTest, TheMigrationBringsScreenshotFilesIntoTheDatabase) {
  const auto folder = dir_ / "old-screenshots";
  std::filesystem::create_directories(folder);
  const auto write = [](const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  };
  write(folder / "1.jpg", everyByte());
  write(folder / "2.jpg", "\xFF\xD8\xFFsecond");
  const int64_t byPath = store_->addErrorReport("g", "{}");
  const int64_t byName = store_->addErrorReport("g", "{}");
  const int64_t gone = store_->addErrorReport("g", "{}");
  const int64_t none = store_->addErrorReport("g", "{}");
  auto db = pool_->acquire();
  // Back to the schema before: paths in `screenshot`, no picture column.
  db->run("ALTER TABLE error_reports DROP COLUMN picture");
  db->run("DROP INDEX error_reports_created");
  db->run("DELETE FROM schema_migrations WHERE version >= 2");
  const std::pair<int64_t, std::string> filed[] = {{byPath, (folder / "1.jpg").string()},
                                                   {byName, "/srv/moved-away/2.jpg"},
                                                   {gone, (folder / "3.jpg").string()}};
  for (const auto& [id, path] : filed) {
    db->run("UPDATE error_reports SET screenshot = ? WHERE id = ?", {path, id});
  }

  EXPECT_EQ(server::migrate(*db, folder), server::latestSchemaVersion() - 1);
  EXPECT_EQ(store_->screenshot(byPath), everyByte());
  EXPECT_EQ(store_->screenshot(byName), "\xFF\xD8\xFFsecond");
  EXPECT_EQ(store_->screenshot(gone), std::nullopt);
  EXPECT_EQ(store_->screenshot(none), std::nullopt);
}

TEST_P(StoreTest, TheAdvertisementSequenceStartsAsTheGamesOwn) {
  EXPECT_EQ(store_->adSequence(), (std::vector<std::string>{"300", "appodeal"}));
  store_->setAdSequence({"30", "appodeal", "appodeal_video"});
  EXPECT_EQ(store_->adSequence(), (std::vector<std::string>{"30", "appodeal", "appodeal_video"}));
}

TEST_P(StoreTest, RedemptionsFollowTheCodesRules) {
  ASSERT_TRUE(store_->addPromoCode({"TWO", 50, 2, 0, std::nullopt, 0}));
  // The third field limits the uses and the fifth is the expiry time, here ten seconds after the
  // start. Nine uses are plenty, so time alone can close this code.
  ASSERT_TRUE(store_->addPromoCode({"OLD", 50, 9, 0, now_ + 10, 0}));
  EXPECT_FALSE(store_->addPromoCode({"TWO", 1, 1, 0, std::nullopt, 0})) << "codes are unique";
  struct Case {
    const char* code;
    const char* device;
    int64_t advance;
    Redemption expected;
  };
  // The rows run in order on one store, and each builds on what the earlier ones left. "TWO" has
  // one use left when "a" comes back, so that refusal is for the repeat and not for the limit; "b"
  // then takes the last use and "c" finds none.
  const Case cases[] = {
      {"TWO", "a", 0, Redemption::Accepted},
      {"TWO", "a", 0, Redemption::AlreadyRedeemed},
      {"TWO", "b", 0, Redemption::Accepted},
      {"TWO", "c", 0, Redemption::UsedUp},
      {"NOPE", "a", 0, Redemption::UnknownCode},
      {"two", "d", 0, Redemption::UnknownCode},  // the game sends capitals
      {"OLD", "a", 9, Redemption::Accepted},
      {"OLD", "b", 1, Redemption::Expired},
  };
  for (const Case& c : cases) {
    // The advances add up. "OLD" is accepted at second 9 and refused at second 10, so the expiry
    // time itself is already too late.
    now_ += c.advance;
    EXPECT_EQ(store_->redeem(c.code, c.device), c.expected) << c.code << " by " << c.device;
  }
  EXPECT_EQ(store_->redemptionCount("TWO"), 2);
  const auto codes = store_->promoCodes();
  // The refused second "TWO" must not have left a row of its own.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].redeemed, 2) << "a refused redemption leaves the count alone";
  EXPECT_EQ(codes[1].redeemed, 1);
}

TEST_P(StoreTest, RacingPlayersNeverTakeMoreThanTheCodeHas) {
  // Taken modulo 12, threads 0 and 12 both play device-0, threads 1 and 13 device-1, and so on.
  // Every thread redeems twice, which makes 48 attempts from 12 devices on 5 uses, so both the
  // limit and the one-per-device rule are under pressure at once.
  constexpr int kUses = 5, kPlayers = 24;
  ASSERT_TRUE(store_->addPromoCode({"RACE", 1, kUses, 0, std::nullopt, 0}));
  std::atomic<int> accepted{0}, twice{0};
  std::vector<std::thread> players;
  for (int p = 0; p < kPlayers; ++p) {
    players.emplace_back([&, p] {
      // Each device tries twice at once, as a double tap would.
      const std::string device = "device-" + std::to_string(p % (kPlayers / 2));
      if (store_->redeem("RACE", device) == Redemption::Accepted) ++accepted;
      if (store_->redeem("RACE", device) == Redemption::Accepted) ++twice;
    });
  }
  for (auto& t : players) t.join();
  // Only the sum of the two counters is checked, so it cannot tell whether one device took two of
  // the five uses. The query below does that.
  EXPECT_EQ(accepted + twice, kUses);
  EXPECT_EQ(store_->redemptionCount("RACE"), kUses);
  EXPECT_EQ(store_->promoCodes()[0].redeemed, kUses);
  // The test makes a single code, so grouping by device alone is enough; any row that comes back
  // is a device with two redemptions.
  const auto rows = pool_->acquire()->run(
      "SELECT device_id FROM redemptions GROUP BY device_id HAVING COUNT(*) > 1");
  EXPECT_TRUE(rows.empty()) << "one redemption per device";
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         server_test::backendName);

}  // namespace
