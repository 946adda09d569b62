// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTTP side of the server: the endpoints the game posts to, exactly as it
// sends them, each answered with the text the game's reader expects.
//   /brindlewick/gateway.php    registration, country, push token, reminders
//   /quorrin/gateway.php        whether to report errors; the reports
//   /quorrin/uploader_error.php a report's screenshot (raw JPEG body)
//   /marquell.php               the advertisement sequence
//   /vostrel/redeem_gateway.php promotional codes
//   /health                     "ok" while the database answers
// Requests that change a player's records carry the request-signing hash; a
// wrong or missing one gets 403 and changes nothing.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/service_config.h"
#include "server/cross_origin.h"
#include "server/form_body.h"
#include "server/http_server.h"
#include "server/rate_limiter.h"
#include "server/store.h"

namespace server {

struct ServiceSettings {
  protocol::ServiceKeys keys;
  double requestsPerSecond = 20;  // per client address; 0 switches the limit off
  double requestBurst = 60;
  // Behind a reverse proxy every request comes from the proxy: the client's
  // address is then taken from the X-Real-IP header the proxy sets.
  bool behindProxy = false;
  bool accessLog = true;  // one line per request on standard error
  // Pages of these origins may call the endpoints (normalisedOrigin's form).
  std::vector<std::string> allowedOrigins;
};

// True when `hash` is the request-signing hash of `text` for `deviceId`.
bool signatureMatches(const protocol::ServiceKeys& keys, const std::string& deviceId,
                      const std::string& text, const std::string& hash);

class GameServices {
 public:
  GameServices(Store& store, ServiceSettings settings);

  Reply gateway(const FormBody& form);
  Reply errorGateway(const FormBody& form);
  Reply screenshot(const std::string& reportId, const std::string& action, const std::string& body);
  Reply adConfiguration();
  Reply redemption(const FormBody& form);
  Reply health();

  // One request as the HTTP layer hands it over: the rate limit, the route
  // and the access log.
  Reply handle(const HttpRequest& request);

 private:
  Reply getNewID(const FormBody& form);
  Reply checkUser(const FormBody& form);
  Reply playerInfo(const FormBody& form);
  Reply pushToken(const FormBody& form);
  Reply notificationSchedule(const FormBody& form);
  // 200 with the player's id when the hash signs `signedText` for the device
  // sent and that device registered the player; the refusal otherwise.
  Reply signedByOwner(const FormBody& form, const std::string& signedText,
                      std::optional<int64_t>& id);
  Reply errorStatus();
  Reply errorReport(const FormBody& form);
  Reply route(const HttpRequest& request);
  // Behind a proxy, the address the proxy names; else the connection's.
  std::string clientAddress(const HttpRequest& request) const;

  Store& store_;
  ServiceSettings settings_;
  RateLimiter limiter_;
  CrossOrigin crossOrigin_;
};

}  // namespace server
