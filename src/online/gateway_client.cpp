// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/gateway_client.h"

#include <cmath>
#include <iostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/l10n.h"
#include "online/number_text.h"
#include "protocol/endpoints.h"
#include "protocol/request_signing.h"

namespace online {
namespace {

constexpr size_t kModelBytes = 8;
constexpr size_t kIdentifierFrom = 8;  // characters 9 to 13
constexpr size_t kIdentifierLength = 5;
constexpr double kNameNumberBase = 143425;
constexpr size_t kShortestToken = 10;

const engine::HttpHeaders& gatewayHeaders() {
  static const engine::HttpHeaders headers = {
      {"User-Agent", "Brindlewick Network Agent/1.00"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Accept-Language", "en-US"},
  };
  return headers;
}

// 2 tells the server the player is on Android, 1 any other platform.
std::string systemCode(const app::AppContext& ctx) {
  const bool android =
      ctx.services.device && ctx.services.device->platform() == engine::Platform::Android;
  return android ? "2" : "1";
}

}  // namespace

std::optional<int64_t> replyNumber(std::string_view reply) {
  const auto number = readTrimmedNumber(reply);
  // The limit lies below the int64_t maximum of about 9.22e18, so the cast below stays defined. It
  // also turns away infinity, while NaN already fails the comparison with its floor.
  if (!number || *number != std::floor(*number) || std::fabs(*number) >= 9.0e18) {
    return std::nullopt;
  }
  return static_cast<int64_t>(*number);
}

std::string basicPlayerName(std::string_view model, std::string_view deviceIdentifier) {
  std::string name(model.substr(0, kModelBytes));
  name += " #";
  // An identifier of 8 characters or fewer gives an empty part, as substr would throw for a start
  // past the end. "ABCDEFGH12345" gives "12345", so the name ends in 143425 - 12345 = 131080.
  const std::string_view part = deviceIdentifier.size() > kIdentifierFrom
                                    ? deviceIdentifier.substr(kIdentifierFrom, kIdentifierLength)
                                    : std::string_view();
  if (const auto number = readNumber(part)) {
    name += numberText(kNameNumberBase - *number);
  } else {
    name += part;
  }
  return name;
}

std::string notificationScheduleJson() {
  nlohmann::ordered_json schedule = nlohmann::ordered_json::array();
  for (const auto& entry : kNotificationSchedule) {
    schedule.push_back({{"pt", entry.pt}, {"t", entry.t}});
  }
  return schedule.dump();
}

GatewayClient::GatewayClient(app::AppContext& ctx, GatewayOptions options)
    : ctx_(ctx),
      options_(std::move(options)),
      http_(std::make_unique<engine::HttpClient>(ctx.services.engine->poster())) {}

GatewayClient::~GatewayClient() = default;

std::string GatewayClient::enhashdid(std::string_view text) const {
  return protocol::enhashdid(options_.keys, ctx_.services.device_id_network, text);
}

void GatewayClient::post(protocol::FormFields fields, engine::HttpListener listener) {
  if (!listener) listener = [](const engine::HttpResponse&) {};
  http_->postForm(options_.server + protocol::kGatewayPath, gatewayHeaders(), fields,
                  std::move(listener));
}

void GatewayClient::storeUserId(int64_t id) {
  ctx_.services.settings->setSetting("user_id", id);
  ctx_.services.userID = id;
}

void GatewayClient::startRegistration() {
  if (ctx_.services.userID == 0) {
    getNewID();
  } else {
    checkUser();
  }
}

void GatewayClient::getNewID() {
  const std::string model = ctx_.services.device ? ctx_.services.device->model() : "";
  const std::string identifier =
      ctx_.services.device ? ctx_.services.device->deviceIdentifier() : "";
  post({{"action", "getNewID"},
        {"playerName", basicPlayerName(model, identifier)},
        {"deviceID", ctx_.services.device_id_network}},
       [this](const engine::HttpResponse& reply) {
         if (reply.isError) return;
         const auto id = replyNumber(reply.response);
         if (!id || *id <= 0) return;
         storeUserId(*id);
         getInfoAboutPlayer(ctx_.services.localization->countryLang());
       });
}

void GatewayClient::checkUser() {
  post({{"action", "checkUser"}, {"userid", userid()}}, [this](const engine::HttpResponse& reply) {
    if (reply.isError) return;
    const auto answer = replyNumber(reply.response).value_or(0);
    if (answer == 0) {
      // The server does not know this player: register again.
      storeUserId(0);
      getNewID();
    } else if (answer == 1) {
      getInfoAboutPlayer(ctx_.services.settings->getSetting("selected_country").asText());
    } else {
      storeUserId(answer);
    }
  });
}

void GatewayClient::getInfoAboutPlayer(const std::string& country) {
  post({{"action", "getInfoAboutPlayer"},
        {"userid", userid()},
        {"country", country},
        {"system", systemCode(ctx_)}},
       // The token follows whatever the reply, also after a failure.
       [this](const engine::HttpResponse&) {
         if (options_.push) updatePushToken();
       });
}

void GatewayClient::updatePushToken() {
  if (!options_.push) return;
  const auto& token = options_.push->deviceToken();
  if (!token || *token == "unknown" || token->size() < kShortestToken) return;
  ctx_.services.settings->setSetting("pushID", *token);
  if (ctx_.services.userID == 0) return;
  const std::string id = userid();
  post({{"action", "setPushNotificationID"},
        {"userid", id},
        {"onesignal_id", *token},
        {"hash", enhashdid(id + *token)},
        {"deviceID", ctx_.services.device_id_network}});
}

void GatewayClient::sendNotificationSchedule() {
  if (scheduleSent_ || ctx_.services.userID == 0) return;
  scheduleSent_ = true;
  const std::string id = userid();
  const std::string schedule = notificationScheduleJson();
  post({{"action", "addMultipleUserNotifications"},
        {"userid", id},
        {"notification", schedule},
        {"hash", enhashdid(id + schedule)},
        {"deviceID", ctx_.services.device_id_network}});
}

}  // namespace online
