// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The online services of one launch: error reporting, the push-notification
// service, the crash-report service and the gateway client, put into the
// start-up hooks at their times:
//   error reporting asks its server at load; the push service is loaded on
//   every platform but the Windows desktop; the crash-report service starts on
//   Android; the registration starts while the intro plays; the notification
//   schedule goes out 5000 ms after start-up.
// The server's address and the request-signing strings come from the service
// settings (config/services.ini, overridable from the environment).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/crash_reports.h"
#include "online/error_logger.h"
#include "online/gateway_client.h"
#include "online/push_service.h"
#include "protocol/service_config.h"

namespace app {
struct AppContext;
struct StartupHooks;
}  // namespace app

namespace online {

class OnlineServices {
 public:
  // The environment also gives the stand-in push service its token
  // (BRIND_PUSH_TOKEN); without one the desktop has none.
  explicit OnlineServices(protocol::EnvLookup environment = protocol::processEnvironment)
      : environment_(std::move(environment)) {}

  void loadErrorReporting(app::AppContext& ctx);
  void loadPushService(app::AppContext& ctx);
  void startCrashReports(app::AppContext& ctx);
  void startRegistration(app::AppContext& ctx);
  void sendNotificationSchedule(app::AppContext& ctx);

  // For the notification popup: sends the push token once the service has one.
  void updatePushToken();
  // The request-signing hash of this device (empty before the registration
  // has started, when the device identity is not known yet).
  std::string enhashdid(std::string_view text) const;

  ErrorLogger* logger() { return logger_.get(); }
  PushService* push() { return push_.get(); }
  CrashReports* crashReports() { return crash_.get(); }
  GatewayClient* gateway() { return gateway_.get(); }

 private:
  const protocol::ServiceConfig& config(const app::AppContext& ctx);

  protocol::EnvLookup environment_;
  std::optional<protocol::ServiceConfig> config_;
  std::unique_ptr<PushService> push_;
  std::unique_ptr<CrashReports> crash_;
  // The gateway and the logger go before the services they point at.
  std::unique_ptr<ErrorLogger> logger_;
  std::unique_ptr<GatewayClient> gateway_;
};

// Fills the hooks of error reporting, the push and crash services, the
// registration and the notification schedule; the services live as long as
// the hooks (or the pointer returned).
std::shared_ptr<OnlineServices> installOnlineServices(
    app::StartupHooks& hooks, protocol::EnvLookup environment = protocol::processEnvironment);

}  // namespace online
