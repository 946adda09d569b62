// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/online_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/l10n.h"
#include "app/support/game_fixture.h"
#include "online/support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using online_test::LoopbackServer;
using Actions = std::vector<std::string>;

struct PlatformCase {
  const char* name;
  engine::Platform platform;
  bool push, crashReports;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const PlatformCase& c, std::ostream* os) {
  *os << c.name;
}

// The real start-up with the online hooks filled, against the loopback server.
class OnlineStartupTest : public testing::TestWithParam<PlatformCase> {
 protected:
  void TearDown() override {
    services_.reset();
    game_.reset();
  }

  void launch() {
    install_.device.platform = GetParam().platform;
    protocol::EnvLookup environment =
        [this](const std::string& name) -> std::optional<std::string> {
      if (name == "BRIND_GATEWAY_URL") return server_.url();
      if (name == "BRIND_PUSH_TOKEN") return "fcm:desktop-token";
      return std::nullopt;
    };
    game_ = std::make_unique<brind_test::LaunchedGame>(
        install_, 1366, 768, app::SceneRegistry{}, [&](app::StartupOptions& options) {
          services_ = online::installOnlineServices(options.hooks, environment);
        });
    game_->engine.setFatalHandler(
        [this](const engine::UnhandledError& error) { fatal_.push_back(error.message); });
    game_->game->start();
  }

  size_t countOf(const std::string& action) const {
    const auto actions = server_.actions();
    return size_t(std::count(actions.begin(), actions.end(), action));
  }

  brind_test::GameInstall install_;
  LoopbackServer server_;
  std::unique_ptr<brind_test::LaunchedGame> game_;
  std::shared_ptr<online::OnlineServices> services_;
  std::vector<std::string> fatal_;
};

TEST_P(OnlineStartupTest, StartUpAsksForReportsRegistersAndSendsTheScheduleAtFiveSeconds) {
  server_.answer("getErrorStatus", R"({"error":0,"send_error_reports_android":1})");
  server_.answer("getNewID", "57");
  launch();
  engine::Engine& engine = game_->engine;
  EXPECT_EQ(services_->push() != nullptr, GetParam().push);
  EXPECT_EQ(services_->crashReports() != nullptr, GetParam().crashReports);

  // Status and registration go out at start-up, side by side with the intro.
  const size_t registration = GetParam().push ? 3 : 2;
  ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return server_.count() >= 1 + registration; }));
  // Past this point the check at 4950 ms could no longer be made before the timer is due.
  ASSERT_LT(engine.now(), 4900) << "the registration took too long to judge the schedule";
  EXPECT_EQ(countOf("getErrorStatus"), 1u);
  EXPECT_EQ(countOf("getNewID"), 1u);
  EXPECT_EQ(countOf("getInfoAboutPlayer"), 1u);
  EXPECT_EQ(countOf("setPushNotificationID"), GetParam().push ? 1u : 0u);
  EXPECT_EQ(game_->game->settings().getSetting("user_id"), 57);
  for (const auto& request : server_.received()) {
    if (request.action == "getErrorStatus") {
      EXPECT_EQ(request.body, "action=getErrorStatus&game_name=Brindlewick%20HD");
    }
  }

  // The schedule's timer: nothing at 4950 ms, the schedule after 5000 ms.
  engine.advance(4950 - engine.now());
  // Real time, not engine time: a schedule sent too early needs a moment to arrive and be counted.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(countOf("addMultipleUserNotifications"), 0u);
  ASSERT_TRUE(
      online_test::pumpUntil(engine, [&] { return countOf("addMultipleUserNotifications") == 1; }));
  EXPECT_GE(engine.now(), 5000);

  // The status said yes: the logger has the engine's unhandled errors.
  engine.guarded([] { throw std::runtime_error("boom"); });
  // An empty list shows that the logger replaced the handler set at launch; the error goes to the
  // server as logError instead, on each platform.
  EXPECT_TRUE(fatal_.empty());
  ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return countOf("logError") == 1; }));
  if (GetParam().crashReports) {
    EXPECT_EQ(services_->crashReports()->recorded().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, OnlineStartupTest,
    testing::Values(
        PlatformCase{"Linux", engine::Platform::Linux, true, false},
        PlatformCase{"WindowsHasNoPushService", engine::Platform::Windows, false, false},
        PlatformCase{"AndroidStartsCrashReports", engine::Platform::Android, true, true}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

}  // namespace
