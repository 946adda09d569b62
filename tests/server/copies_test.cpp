// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the server on one PostgreSQL database, as behind a load balancer:
// they start together without migrating twice, and what one copy is told
// another knows at once, because no copy keeps anything between requests,
// screenshots included.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "protocol/form_encoding.h"
#include "protocol/request_signing.h"
#include "server/migrations.h"
#include "server/support/running_server.h"
#include "server/support/services_fixture.h"
#include "server/support/store_fixture.h"

namespace {

std::string post(const std::string& url, const std::string& path,
                 const protocol::FormFields& fields) {
  httplib::Client client(url);
  const auto reply =
      client.Post(path.c_str(), protocol::formEncode(fields), "application/x-www-form-urlencoded");
  return reply ? reply->body : "no reply";
}

TEST(ServerCopies, ShareOnePostgreSQLDatabase) {
  brind_test::TempDir dir;
  const std::string database = server_test::freshDatabase(server_test::Backend::PostgreSQL, dir);
  if (database.empty()) {
    if (testing::Test::HasFailure()) FAIL() << "no database to test on";
    GTEST_SKIP() << "PostgreSQL is not installed here";
  }
  std::unique_ptr<server_test::RunningServer> a, b;
  std::thread startA(
      [&] { a = std::make_unique<server_test::RunningServer>(dir / "a", database); });
  std::thread startB(
      [&] { b = std::make_unique<server_test::RunningServer>(dir / "b", database); });
  startA.join();
  startB.join();

  const std::string id =
      post(a->url(), "/brindlewick/gateway.php",
           {{"action", "getNewID"}, {"playerName", "Pixel #1"}, {"deviceID", "dev-1"}});
  EXPECT_EQ(post(b->url(), "/brindlewick/gateway.php", {{"action", "checkUser"}, {"userid", id}}),
            "1");

  ASSERT_EQ(a->admin({"create-code", "TWICE", "--uses", "5"}).exitCode, 0);
  const auto redeem = [&](const std::string& url) {
    const std::string t = "1700000000";
    return post(url, "/vostrel/redeem_gateway.php",
                {{"action", "checkCode"},
                 {"hash", protocol::enhashdid(server_test::shippedKeys(), "dev-1", "TWICE" + t)},
                 {"deviceID", "dev-1"},
                 {"t", t},
                 {"app", ""},
                 {"code", "TWICE"}});
  };
  EXPECT_EQ(redeem(a->url()), "1");
  EXPECT_EQ(redeem(b->url()), "0") << "the other copy knows the code is taken by this device";

  // A report filed through one copy, its screenshot uploaded through the
  // other, and saved by the first: the copies share no folder.
  const std::string reportId =
      post(b->url(), "/quorrin/gateway.php",
           {{"action", "logError"}, {"userid", "0"}, {"json", R"({"errorMessage":"x"})"}});
  ASSERT_GT(std::stoll(reportId), 0);
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\0", 5) + std::string(3000, '\x7f');
  httplib::Client uploader(a->url());
  const auto uploaded =
      uploader.Post("/quorrin/uploader_error.php", {{"id", reportId}, {"action", "upload_image"}},
                    jpeg, "image/jpeg");
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->body, "1");
  const auto saved = dir / "saved.jpg";
  EXPECT_EQ(b->admin({"screenshot", reportId, saved.string()}).exitCode, 0);
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), jpeg);

  server::ConnectionPool pool(server::connectionFactory(database), 1);
  const auto migrations = pool.acquire()->run("SELECT COUNT(*) FROM schema_migrations");
  EXPECT_EQ(server::integerColumn(migrations.at(0), 0), server::latestSchemaVersion())
      << "each step applied once";
}

}  // namespace
