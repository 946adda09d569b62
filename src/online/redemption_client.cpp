// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/redemption_client.h"

#include <locale>
#include <sstream>
#include <utility>

#include "protocol/endpoints.h"
#include "protocol/request_signing.h"

namespace online {

bool replyAccepted(std::string_view body) {
  const auto first = body.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  const auto last = body.find_last_not_of(" \t\r\n");
  // A stream in the classic locale reads "1.0" the same whatever the
  // player's locale, and reports what it could not read.
  std::istringstream number(std::string(body.substr(first, last - first + 1)));
  number.imbue(std::locale::classic());
  double value = 0;
  number >> std::noskipws >> value;
  return !number.fail() && number.peek() == std::char_traits<char>::eof() && value == 1.0;
}

protocol::FormFields redemptionFields(const RedemptionRequest& request) {
  return {{"action", "checkCode"},
          {"hash", request.hash},
          {"deviceID", request.deviceIdNetwork},
          {"t", std::to_string(request.t)},
          {"app", request.appID},
          {"code", request.code}};
}

std::optional<RedeemSettings> loadRedeemSettings(const std::filesystem::path& resourceDir) {
  try {
    auto config = protocol::ServiceConfig::load(resourceDir / "config" / "services.ini");
    return RedeemSettings{config.find("gateway_url").value_or(""), config.keys()};
  } catch (const protocol::ServiceConfigError&) {
    return std::nullopt;
  }
}

RedemptionOutcome redemptionOutcome(const engine::HttpResponse& response) {
  if (response.isError || response.status >= 500) return RedemptionOutcome::NoConnection;
  return replyAccepted(response.response) ? RedemptionOutcome::Accepted
                                          : RedemptionOutcome::Refused;
}

RedemptionClient::RedemptionClient(const app::Services& services, RedeemSettings settings)
    : services_(services),
      settings_(std::move(settings)),
      http_(std::make_unique<engine::HttpClient>(services.engine->poster())) {}

bool RedemptionClient::send(const std::string& code, ReplyHandler onReply) {
  if (code.empty()) return false;
  RedemptionRequest request;
  request.code = code;
  request.t = services_.engine->wallSeconds();  // once, for the hash and the field alike
  request.appID = services_.appID;
  request.deviceIdNetwork = services_.device_id_network;
  request.hash = protocol::enhashdid(settings_.keys, request.deviceIdNetwork,
                                     request.code + std::to_string(request.t) + request.appID);
  const engine::HttpHeaders headers = {{"User-Agent", "Dididiza Network Agent/1.00"},
                                       {"Content-Type", "application/x-www-form-urlencoded"},
                                       {"Accept-Language", "en-US"}};
  http_->postForm(settings_.server + protocol::kRedemptionPath, headers, redemptionFields(request),
                  [onReply = std::move(onReply)](const engine::HttpResponse& response) {
                    if (onReply) onReply(response);
                  });
  return true;
}

}  // namespace online
