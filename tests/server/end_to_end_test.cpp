// SPDX-License-Identifier: GPL-3.0-or-later
// The real server and the real game, as a player and the maker meet them: the
// server binary on a loopback port (SQLite, and PostgreSQL where installed),
// the game binary headless under the automation driver, pointed at it by the
// environment, and the admin commands of the server binary.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "server/support/game_session.h"
#include "server/support/running_server.h"
#include "server/support/store_fixture.h"

namespace {

using server_test::Backend;
using server_test::GameSession;
using server_test::Launch;
using server_test::readValue;

// Runs each test once per database backend, with the server and the game as separate processes.
// SetUp starts the server and opens a second pool on the same database, so a test can read the
// store while both are running. launch() describes a game start with a fixed clock and one data
// directory per test, which lets a second session continue the first one's installation. The tests
// advance the game until an effect shows in the store, the server's log or the scene tree, and
// only then check the details.
class EndToEndTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    database_ = server_test::freshDatabase(GetParam(), dir_);
    // A recorded failure means the database could not be made and must not pass for a skip.
    if (database_.empty()) {
      if (HasFailure()) FAIL() << "no database to test on";
      GTEST_SKIP() << "PostgreSQL is not installed here";
    }
    // For SQLite the address is replaced by a file in the server's own data directory, made
    // beforehand because SQLite creates the file but not its folders.
    if (GetParam() == Backend::SQLite) {
      std::filesystem::create_directories(dir_ / "server");
      database_ = "sqlite:" + (dir_ / "server" / "brindlewick.db").string();
    }
    server_ = std::make_unique<server_test::RunningServer>(dir_ / "server", database_);
    pool_ = std::make_unique<server::ConnectionPool>(server::connectionFactory(database_), 2);
    store_ = std::make_unique<server::Store>(*pool_);
  }

  Launch launch(std::vector<std::string> extra = {}, int64_t epoch = 1'700'000'000) const {
    Launch l;
    l.data = dir_ / "game";
    l.serverUrl = server_->url();
    l.epoch = epoch;
    l.extra = std::move(extra);
    return l;
  }

  // Declared first so that it is destroyed last, after the store, the pool and the server that use
  // files in it.
  brind_test::TempDir dir_;
  std::string database_;
  std::unique_ptr<server_test::RunningServer> server_;
  std::unique_ptr<server::ConnectionPool> pool_;
  std::unique_ptr<server::Store> store_;
};

TEST_P(EndToEndTest, AFirstLaunchRegistersThePlayerWithTheDevicesCountry) {
  {
    GameSession game(launch());
    // Small steps, so the registration is answered before the reminder
    // schedule goes out at 5000 ms.
    ASSERT_TRUE(game.advanceUntil([&] {
      // Waits for the token as well as the player, since they arrive in separate requests. The
      // database is fresh, so this player has id 1, which the next wait relies on.
      const auto players = store_->players();
      return players.size() == 1 && !players[0].pushToken.empty();
    })) << server_->log()
        << game.errors();
    ASSERT_TRUE(game.advanceUntil([&] { return store_->notifications(1).size() == 3; }))
        << server_->log();
    // The session ends within this block, before a second one opens the same data directory.
    EXPECT_EQ(game.quit(), 0);
  }
  const auto player = store_->players().at(0);
  EXPECT_EQ(player.country, "DE");
  EXPECT_EQ(player.system, 1);
  EXPECT_EQ(player.pushToken, "fcm-end-to-end-0123456789");
  EXPECT_FALSE(player.deviceId.empty());
  EXPECT_NE(player.name.find(" #"), std::string::npos) << player.name;
  const auto reminders = store_->notifications(player.id);
  EXPECT_EQ(reminders[0].kind, 1);
  EXPECT_EQ(reminders[2].kind, 2);
  // Comparing two due times avoids depending on the moment of scheduling: 604800 - 86400 is six
  // days, from the first day's reminder to the seventh's.
  EXPECT_EQ(reminders[2].due - reminders[0].due, 604800 - 86400);

  // The next launch is recognised: checkUser, then the country again, and no
  // second player.
  const auto gatewayPosts = [&] {
    const std::string log = server_->log();
    size_t n = 0;
    // Counts the answered gateway posts in the log; each search starts one character after the
    // last hit, so the loop ends.
    for (auto at = log.find("POST /brindlewick/gateway.php 200"); at != std::string::npos;
         at = log.find("POST /brindlewick/gateway.php 200", at + 1)) {
      ++n;
    }
    return n;
  };
  // Taken before the second launch, so the two posts awaited are its own and not left over from
  // the first.
  const size_t before = gatewayPosts();
  GameSession again(launch());
  EXPECT_TRUE(again.advanceUntil([&] { return gatewayPosts() >= before + 2; }));
  EXPECT_EQ(store_->players().size(), 1u);
  EXPECT_EQ(store_->players().at(0).country, "DE") << "the country stored at the first launch";
  EXPECT_EQ(server_->log().find("fcm-end-to-end"), std::string::npos) << "no token in the log";
}

TEST_P(EndToEndTest, ACodeMadeWithTheAdminCommandIsRedeemedOnce) {
  const auto made = server_->admin({"create-code", "gift", "--uses", "10", "--value", "50"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  GameSession game(launch());
  ASSERT_TRUE(game.advanceUntilShown("promo-code")) << game.errors();

  // Opens the window, types the code and presses REDEEM; the result mark shows.
  const auto redeem = [&](const std::string& typed) -> std::string {
    // An empty string means the window did not open. It matches neither expected result, so the
    // comparison fails.
    if (!game.tap("promo-code") || !game.advanceUntilShown("promo-entry-area")) return "";
    game.command("advance 400");  // the fade-in swallows touches
    game.tap("promo-entry-area");
    game.command("text " + typed);
    game.command("key enter");
    game.tap("promo-redeem");
    std::string face;
    // Looks for either mark in the scene tree after each step; if neither turns up, face stays
    // empty and the caller's check fails.
    game.advanceUntil([&] {
      const auto root = game.dump()["root"];
      if (server_test::findNode(root, "success-icon")) face = "success";
      if (server_test::findNode(root, "unsuccess-icon")) face = "failure";
      return !face.empty();
    });
    // The window is closed and given time to go, so that the next call can tap the menu's button
    // again.
    game.tap("promo-close");
    game.command("advance 700");
    return face;
  };
  EXPECT_EQ(redeem("gift"), "success");
  EXPECT_EQ(redeem("GIFT"), "failure") << "one redemption per player";
  EXPECT_EQ(redeem("nope"), "failure") << "unknown code";
  EXPECT_EQ(store_->redemptionCount("GIFT"), 1);
  const auto listed = server_->admin({"list-codes"});
  // The code was made in lower case and is listed in upper case, with value 50, ten uses, one
  // taken and no expiry.
  EXPECT_NE(listed.out.find("GIFT\t50\t10\t1\tnever"), std::string::npos) << listed.out;
}

TEST_P(EndToEndTest, AnUnhandledErrorLeavesAReportWithItsScreenshot) {
  GameSession game(launch());
  // Reporting is armed once the status reply is in.
  ASSERT_TRUE(game.advanceUntil(
      [&] { return server_->log().find("POST /quorrin/gateway.php 200") != std::string::npos; }));
  ASSERT_TRUE(game.advanceUntilShown("promo-code")) << "the menu, for the screenshot";
  const auto raised = game.command("raise a handler fell over & broke");
  ASSERT_EQ(raised.value("ok", false), true) << raised.dump();
  ASSERT_TRUE(game.advanceUntil(
      [&] {
        const auto reports = store_->recentErrorReports(5);
        return !reports.empty() && reports[0].screenshotBytes > 0;
      },
      100))
      << server_->log();
  EXPECT_EQ(game.command("advance 100").value("quit", false), false) << "the game goes on";

  const auto report = store_->recentErrorReports(5).at(0);
  const auto json = nlohmann::json::parse(report.report);
  EXPECT_EQ(json["errorMessage"], "a handler fell over amp; broke");
  EXPECT_EQ(json["lang"], "en");
  EXPECT_TRUE(json["fullTraceback"].is_array());
  EXPECT_FALSE(report.gameName.empty());
  // The picture shows the screen, not an empty frame.
  const std::string jpeg = store_->screenshot(report.id).value_or("");
  SDL_Surface* picture =
      IMG_Load_RW(SDL_RWFromConstMem(jpeg.data(), static_cast<int>(jpeg.size())), 1);
  ASSERT_NE(picture, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
  double brightness = 0;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) brightness += row[4 * x] + row[4 * x + 1] + row[4 * x + 2];
  }
  brightness /= 3.0 * rgba->w * rgba->h;
  EXPECT_EQ(rgba->w, 1024) << "a 1366-unit screen is scaled to 1024";
  EXPECT_GT(brightness, 20);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(picture);
  const auto listed = server_->admin({"list-reports"});
  EXPECT_NE(listed.out.find(std::to_string(jpeg.size()) + " bytes"), std::string::npos)
      << listed.out;
}

TEST_P(EndToEndTest, TheAdvertisementPeriodSetOnTheServerReachesTheNextLaunch) {
  ASSERT_EQ(server_->admin({"set-ads", "30", "appodeal"}).exitCode, 0);
  const auto marquell = dir_ / "game" / "marquell.db";
  // Reads the game's own settings file; before an advertisement has been shown there is no row,
  // which counts as 0.
  const auto lastShow = [&] {
    return std::stoll(
        readValue(marquell, "SELECT int FROM settings WHERE var = 'lastshow'").value_or("0"));
  };
  // Leaves a relax board for the menu, which asks for an advertisement.
  const auto playAndLeave = [&](int64_t epoch) {
    GameSession game(launch({"--scene", "relax"}, epoch));
    EXPECT_TRUE(game.advanceUntilShown("menu-button")) << game.errors();
    // The server's sequence must be stored before the board is left, because leaving is what asks
    // for an advertisement.
    EXPECT_TRUE(game.advanceUntil([&] {
      return readValue(marquell, "SELECT text FROM settings WHERE var = 'sequence3'") ==
             R"(["30","appodeal"])";
    }));
    game.tap("menu-button");
    EXPECT_TRUE(game.advanceUntilShown("promo-code"));
    EXPECT_EQ(game.quit(), 0);
  };
  playAndLeave(1'700'000'000);
  const int64_t first = lastShow();
  EXPECT_GT(first, 1'700'000'000) << "the first advertisement of an installation";
  // 100 s later: too soon for the game's own 300 s, past the server's 30 s.
  playAndLeave(1'700'000'100);
  // Without a second advertisement the value would still equal first. The second launch starts at
  // 1,700,000,100, so the margin of 90 allows the first advertisement to have come up to ten
  // seconds into its session.
  EXPECT_GT(lastShow(), first + 90) << "the next launch rotates on the server's period";
}

INSTANTIATE_TEST_SUITE_P(Backends, EndToEndTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         server_test::backendName);

}  // namespace
