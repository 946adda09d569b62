// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The gateway client: gives the installation an anonymous player id, tells the
// server the player's country and platform, uploads the push token and asks
// for the three reminder notifications. Everything runs in the background and
// shows nothing; a failed request is not repeated in this launch.
//
// Every request is a form post to <gateway>/brindlewick/gateway.php whose
// field `action` names the operation. Only the replies of getNewID and
// checkUser are read, as a whole number.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "engine/net/http_client.h"
#include "online/push_service.h"
#include "protocol/service_config.h"

namespace online {

struct GatewayOptions {
  std::string server;           // scheme and host, without a trailing slash
  protocol::ServiceKeys keys;   // the request-signing strings
  PushService* push = nullptr;  // absent on the Windows desktop
};

// One reminder of the schedule: its kind (`pt`) and delay in seconds (`t`).
struct ScheduledNotification {
  int pt;
  int64_t t;
};
inline constexpr ScheduledNotification kNotificationSchedule[] = {
    {1, 86400}, {1, 172800}, {2, 604800}};

class GatewayClient {
 public:
  // Reads and writes `userID` and the settings of `ctx`, which must outlive it.
  GatewayClient(app::AppContext& ctx, GatewayOptions options);
  ~GatewayClient();
  GatewayClient(const GatewayClient&) = delete;
  GatewayClient& operator=(const GatewayClient&) = delete;

  // checkUser for a stored player, getNewID otherwise; the replies lead on.
  void startRegistration();
  // addMultipleUserNotifications, once per launch, when the player has an id.
  void sendNotificationSchedule();
  // Stores a valid push token under `pushID` and, for a registered player,
  // sends it with setPushNotificationID.
  void updatePushToken();

  // The request-signing hash with this device's identity.
  std::string enhashdid(std::string_view text) const;

 private:
  void getNewID();
  void checkUser();
  void getInfoAboutPlayer(const std::string& country);
  void storeUserId(int64_t id);
  void post(protocol::FormFields fields, engine::HttpListener listener = {});
  std::string userid() const { return std::to_string(ctx_.services.userID); }

  app::AppContext& ctx_;
  GatewayOptions options_;
  bool scheduleSent_ = false;
  // Last, so that it goes first: no reply reaches a client being destroyed.
  std::unique_ptr<engine::HttpClient> http_;
};

// The name sent with getNewID: the model's first 8 bytes, " #", then
// characters 9 to 13 of the platform's device identifier, or 143425 less
// them when they read as a number.
std::string basicPlayerName(std::string_view model, std::string_view deviceIdentifier);

// A reply read as a whole number, surrounding white space ignored; nothing
// for any other text (also a fraction).
std::optional<int64_t> replyNumber(std::string_view reply);

// The schedule as the JSON text that is both sent and signed.
std::string notificationScheduleJson();

}  // namespace online
