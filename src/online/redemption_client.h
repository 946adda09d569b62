// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request side of promotional codes: a code goes to the maker's server in
// a signed form post, and the reply says whether the server took it. The
// window that asks for the code lives with the menu; nothing here draws.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "engine/net/http_client.h"
#include "protocol/form_encoding.h"
#include "protocol/service_config.h"

namespace online {

// True when the reply reads as the number 1 ("1", " 1\n", "1.0").
bool replyAccepted(std::string_view body);

struct RedemptionRequest {
  std::string code;
  long long t = 0;  // Unix seconds, read once
  std::string appID;
  std::string deviceIdNetwork;
  std::string hash;  // signs code + t + appID
};
// The form fields in the order the server reads them.
protocol::FormFields redemptionFields(const RedemptionRequest& request);

struct RedeemSettings {
  std::string server;  // scheme and host of the maker's server, no trailing slash
  protocol::ServiceKeys keys;
};
// The server and signing strings from config/services.ini of the resource
// folder; nothing when they cannot be read.
std::optional<RedeemSettings> loadRedeemSettings(const std::filesystem::path& resourceDir);

// What a reply means for the player. A reply that never came, or a server
// that failed (5xx), is no verdict on the code: the player may try again.
enum class RedemptionOutcome { Accepted, Refused, NoConnection };
RedemptionOutcome redemptionOutcome(const engine::HttpResponse& response);

class RedemptionClient {
 public:
  using ReplyHandler = std::function<void(const engine::HttpResponse&)>;

  // Reads the engine, the application identifier and the network device
  // identity of `services` at each request; `services` must outlive it.
  RedemptionClient(const app::Services& services, RedeemSettings settings);

  // Sends the signed request for `code`; false (and nothing sent) when the
  // code is empty. The handler runs on the event thread with the reply, or
  // with the failure when none came; never once the client is gone.
  bool send(const std::string& code, ReplyHandler onReply);

 private:
  const app::Services& services_;
  RedeemSettings settings_;
  std::unique_ptr<engine::HttpClient> http_;
};

}  // namespace online
