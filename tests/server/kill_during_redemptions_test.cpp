// SPDX-License-Identifier: GPL-3.0-or-later
// The server killed with SIGKILL in the middle of a burst of redemptions:
// after a restart every redemption a player was told about is there, none is
// counted twice, and the ones cut off can be tried again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "protocol/form_encoding.h"
#include "protocol/request_signing.h"
#include "server/support/running_server.h"
#include "server/support/services_fixture.h"
#include "server/support/store_fixture.h"

namespace {

using server_test::Backend;

constexpr int kDevices = 400;
constexpr int kClients = 8;

class KillDuringRedemptionsTest : public testing::TestWithParam<Backend> {};

// "1", "0", or "" when no reply came.
std::string redeem(httplib::Client& client, const std::string& device) {
  const std::string code = "BURST", t = "1700000000";
  const auto body = protocol::formEncode(
      {{"action", "checkCode"},
       {"hash", protocol::enhashdid(server_test::shippedKeys(), device, code + t)},
       {"deviceID", device},
       {"t", t},
       {"app", ""},
       {"code", code}});
  const auto result =
      client.Post("/vostrel/redeem_gateway.php", body, "application/x-www-form-urlencoded");
  return result && result->status == 200 ? result->body : "";
}

TEST_P(KillDuringRedemptionsTest, NoRedemptionIsLostOrDoubled) {
  brind_test::TempDir dir;
  std::string database = server_test::freshDatabase(GetParam(), dir);
  if (database.empty()) {
    // An empty address has two meanings: the fixture has already recorded a failure, or there is
    // no PostgreSQL to run on. Only the second may skip.
    if (testing::Test::HasFailure()) FAIL() << "no database to test on";
    GTEST_SKIP() << "PostgreSQL is not installed here";
  }
  // SQLite gets a file in the test's folder, because the killed server, the restarted one and the
  // test's own pool must all open the same records.
  if (GetParam() == Backend::SQLite) database = "sqlite:" + (dir / "server.db").string();
  server_test::RunningServer server(dir / "server", database, {"--rate", "0", "--quiet"});
  // The limit is far above the 400 devices, so the code cannot run out and the final total depends
  // on the devices alone.
  ASSERT_EQ(server.admin({"create-code", "BURST", "--uses", "100000"}).exitCode, 0);

  std::mutex mutex;
  std::set<std::string> told;  // devices that were answered "1"
  std::atomic<int> next{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      httplib::Client client(server.url());
      client.set_connection_timeout(1);
      // The atomic counter gives each device number to one client. Once the server is dead the
      // requests fail, but the clients still run through the remaining numbers and so come to an
      // end.
      for (int d = next++; d < kDevices; d = next++) {
        const std::string device = "device-" + std::to_string(d);
        if (redeem(client, device) == "1") {
          std::lock_guard lock(mutex);
          told.insert(device);
        }
      }
    });
  }
  // Killed once about a quarter of the burst has been answered.
  while (true) {
    {
      std::lock_guard lock(mutex);
      // 400 / 4 is 100 answers. The second condition ends the wait if the devices run out before
      // that many were accepted.
      if (told.size() >= kDevices / 4 || next >= kDevices) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.kill9();
  // The clients must be finished before the restart, or a late one could redeem on the new server
  // and change the counts below.
  for (auto& t : clients) t.join();
  ASSERT_GT(told.size(), 0u);
  ASSERT_LT(told.size(), static_cast<size_t>(kDevices)) << "the kill came after the burst";

  server.restart();
  server::ConnectionPool pool(server::connectionFactory(database), 2);
  server::Store store(pool);
  const int64_t kept = store.redemptionCount("BURST");
  // More may be kept than told, because the kill can fall between storing a redemption and
  // answering it.
  EXPECT_GE(kept, static_cast<int64_t>(told.size())) << "an answered redemption was lost";
  EXPECT_EQ(store.promoCodes().at(0).redeemed, kept) << "the count and the rows disagree";

  // Every device tries again: those already in get "0", the rest get in now.
  httplib::Client client(server.url());
  int fresh = 0;
  for (int d = 0; d < kDevices; ++d) {
    const std::string device = "device-" + std::to_string(d);
    const std::string answer = redeem(client, device);
    if (told.contains(device)) {
      EXPECT_EQ(answer, "0") << device << " redeemed twice";
    }
    fresh += answer == "1";
  }
  // With 103 told and 3 more stored but unanswered, 106 are kept. Those 106 get "0" now, the other
  // 294 get "1", and the sum is 400.
  EXPECT_EQ(kept + fresh, kDevices);
  EXPECT_EQ(store.redemptionCount("BURST"), kDevices);
  EXPECT_EQ(store.promoCodes().at(0).redeemed, kDevices);
}

INSTANTIATE_TEST_SUITE_P(Backends, KillDuringRedemptionsTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         server_test::backendName);

}  // namespace
