// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/game_services.h"

#include <charconv>
#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "protocol/endpoints.h"
#include "protocol/request_signing.h"

namespace server {
namespace {

// Names and countries over their limit are cut to it; tokens, schedules and codes over theirs are
// turned down whole. Text lengths count bytes.
constexpr size_t kLongestName = 128;
constexpr size_t kLongestCountry = 16;
constexpr size_t kLongestToken = 4096;
constexpr size_t kMostNotifications = 16;
constexpr size_t kLongestCode = 64;

Reply text(std::string body, int status = 200) {
  return {status, std::move(body)};
}
// Refusals still answer "0": the game reads it as "no" and goes on.
Reply refused(int status) {
  return text("0", status);
}

// A positive decimal id (a player's or a report's), exactly as the game writes one.
std::optional<int64_t> positiveId(const std::string& field) {
  // Zero, negative numbers, an empty field and trailing characters all give nothing, so a handler
  // that gets a value may use it as an id directly.
  int64_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || value <= 0) {
    return std::nullopt;
  }
  return value;
}

bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;  // no early exit: the time says nothing about the hash
  // Gathers every differing bit; the result is zero only when all bytes are equal.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string clip(std::string value, size_t longest) {
  if (value.size() > longest) value.resize(longest);
  return value;
}

std::optional<std::vector<ScheduledNotification>> scheduleOf(const std::string& json) {
  // With exceptions switched off, malformed JSON comes back as a discarded value, which is no
  // array and so fails the next test.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array() || parsed.size() > kMostNotifications) return std::nullopt;
  std::vector<ScheduledNotification> schedule;
  for (const auto& entry : parsed) {
    // One bad entry refuses the whole schedule, so a caller does not store half of it. An empty
    // array passes and gives an empty schedule.
    if (!entry.is_object()) return std::nullopt;
    const auto pt = entry.find("pt");
    const auto t = entry.find("t");
    // Both numbers must be JSON integers: "5" in quotes and 5.0 are refused. "t" may run from 0 to
    // 31,536,000 inclusive.
    if (pt == entry.end() || t == entry.end() || !pt->is_number_integer() ||
        !t->is_number_integer() || t->get<int64_t>() < 0 || t->get<int64_t>() > 31'536'000) {
      return std::nullopt;
    }
    schedule.push_back({pt->get<int64_t>(), t->get<int64_t>()});
  }
  return schedule;
}

bool looksLikeJpeg(const std::string& body) {
  // Tests the length first, so the three reads stay in range. The casts matter where char is
  // signed: 0xFF would read as -1 and not match. The rest of the picture is not examined.
  return body.size() > 3 && static_cast<unsigned char>(body[0]) == 0xFF &&
         static_cast<unsigned char>(body[1]) == 0xD8 && static_cast<unsigned char>(body[2]) == 0xFF;
}

}  // namespace

bool signatureMatches(const protocol::ServiceKeys& keys, const std::string& deviceId,
                      const std::string& text, const std::string& hash) {
  if (hash.empty()) return false;
  return sameText(protocol::enhashdid(keys, deviceId, text), hash);
}

GameServices::GameServices(Store& store, ServiceSettings settings)
    : store_(store),
      settings_(std::move(settings)),
      limiter_(settings_.requestsPerSecond, settings_.requestBurst),
      crossOrigin_(settings_.allowedOrigins) {}

// ---- Gateway

Reply GameServices::gateway(const FormBody& form) {
  // A missing action reads as an empty string and ends in the same 400 as an unknown one.
  const std::string action = form.value("action");
  if (action == "getNewID") return getNewID(form);
  if (action == "checkUser") return checkUser(form);
  if (action == "getInfoAboutPlayer") return playerInfo(form);
  if (action == "setPushNotificationID") return pushToken(form);
  if (action == "addMultipleUserNotifications") return notificationSchedule(form);
  return refused(400);
}

Reply GameServices::getNewID(const FormBody& form) {
  const std::string device = form.value("deviceID");
  // Only the device is required; a missing playerName is stored as an empty name.
  if (device.empty()) return refused(400);
  return text(std::to_string(
      store_.addPlayer(clip(form.value("playerName"), kLongestName), clip(device, kLongestName))));
}

// "1" for a player the server knows, "0" for one it does not: the game then
// registers again.
Reply GameServices::checkUser(const FormBody& form) {
  const auto id = positiveId(form.value("userid"));
  // A malformed id gets the same "0" with status 200 as an unknown player. The id is tested first,
  // so an empty optional is not dereferenced.
  return text(id && store_.hasPlayer(*id) ? "1" : "0");
}

Reply GameServices::playerInfo(const FormBody& form) {
  const auto id = positiveId(form.value("userid"));
  const std::string system = form.value("system");
  // Only the exact texts "1" and "2" pass, so the choice below needs no third case.
  if (!id || (system != "1" && system != "2")) return refused(400);
  const bool known = store_.setPlayerInfo(*id, clip(form.value("country"), kLongestCountry),
                                          system == "2" ? 2 : 1);
  return known ? text("1") : refused(404);
}

// A signature proves who sent the device id, not whose player it names: a
// player's own records change only for the device that registered it.
Reply GameServices::signedByOwner(const FormBody& form, const std::string& signedText,
                                  std::optional<int64_t>& id) {
  const std::string device = form.value("deviceID");
  if (!signatureMatches(settings_.keys, device, signedText, form.value("hash"))) {
    return refused(403);
  }
  id = positiveId(form.value("userid"));
  if (!id) return refused(400);
  const auto player = store_.player(*id);
  if (!player) return refused(404);
  if (!sameText(player->deviceId, clip(device, kLongestName))) return refused(403);
  return text("1");
}

Reply GameServices::pushToken(const FormBody& form) {
  const std::string token = form.value("onesignal_id");
  std::optional<int64_t> id;
  if (Reply check = signedByOwner(form, form.value("userid") + token, id); check.status != 200) {
    return check;
  }
  if (token.empty() || token.size() > kLongestToken) return refused(400);
  return store_.setPushToken(*id, token) ? text("1") : refused(404);
}

Reply GameServices::notificationSchedule(const FormBody& form) {
  const std::string json = form.value("notification");
  std::optional<int64_t> id;
  if (Reply check = signedByOwner(form, form.value("userid") + json, id); check.status != 200) {
    return check;
  }
  const auto schedule = scheduleOf(json);
  if (!schedule) return refused(400);
  return store_.scheduleNotifications(*id, *schedule) ? text("1") : refused(404);
}

// ---- Error reports

Reply GameServices::errorGateway(const FormBody& form) {
  const std::string action = form.value("action");
  if (action == "getErrorStatus") return errorStatus();
  if (action == "logError") return errorReport(form);
  return refused(400);
}

Reply GameServices::errorStatus() {
  const ErrorReporting on = store_.errorReporting();
  // ordered_json keeps the keys as listed here, where the plain type would sort them. The flags go
  // out as the numbers 1 and 0, and both report keys follow the same setting.
  const nlohmann::ordered_json status = {{"error", 0},
                                         {"send_error_reports", on.reports ? 1 : 0},
                                         {"send_error_reports_android", on.reports ? 1 : 0},
                                         {"send_error_screenshots", on.screenshots ? 1 : 0}};
  return {200, status.dump(), "application/json"};
}

// The reply is the id the screenshot is filed under; "0" files nothing.
Reply GameServices::errorReport(const FormBody& form) {
  // With reporting off the answer is "0" with status 200, and the report is not looked at.
  if (!store_.errorReporting().reports) return text("0");
  // Kept as it came: the game wrote "amp;" for every "&", and which of them
  // were "&" cannot be told any more.
  const std::string report = form.value("json");
  const auto parsed = nlohmann::json::parse(report, nullptr, false);
  if (!parsed.is_object()) return refused(400);
  const auto app = parsed.find("app_name");
  // A missing or non-text app_name does not lose the report: it is stored under an empty name.
  const std::string gameName =
      app != parsed.end() && app->is_string() ? app->get<std::string>() : "";
  return text(std::to_string(store_.addErrorReport(clip(gameName, kLongestName), report)));
}

Reply GameServices::screenshot(const std::string& reportId, const std::string& action,
                               const std::string& body) {
  const auto id = positiveId(reportId);
  if (action != "upload_image" || !id || !looksLikeJpeg(body)) return refused(400);
  if (!store_.errorReporting().screenshots) return refused(403);
  // One picture per report, never replaced.
  return store_.claimScreenshot(*id, body) ? text("1") : refused(409);
}

// ---- Advertisements, codes, health

Reply GameServices::adConfiguration() {
  return {200, nlohmann::json(store_.adSequence()).dump(), "application/json"};
}

Reply GameServices::redemption(const FormBody& form) {
  if (form.value("action") != "checkCode") return refused(400);
  const std::string code = form.value("code");
  const std::string device = form.value("deviceID");
  // The signed text is code, "t" and "app" joined in this order; changing the order changes the
  // hash.
  if (!signatureMatches(settings_.keys, device, code + form.value("t") + form.value("app"),
                        form.value("hash"))) {
    return refused(403);
  }
  if (code.empty() || code.size() > kLongestCode || device.empty()) return text("0");
  // Every outcome but Accepted gives a plain "0", so the reply does not say why a code failed.
  return text(store_.redeem(code, device) == Redemption::Accepted ? "1" : "0");
}

Reply GameServices::health() {
  return store_.healthy() ? text("ok") : text("unavailable", 503);
}

// ---- HTTP

std::string GameServices::clientAddress(const HttpRequest& request) const {
  if (settings_.behindProxy) {
    const std::string forwarded = request.header("X-Real-IP");
    if (!forwarded.empty()) return forwarded;
  }
  return request.peer;
}

Reply GameServices::handle(const HttpRequest& request) {
  Reply reply = route(request);
  crossOrigin_.allowReading(request, reply);
  // The client's address, method, path, status and size only: bodies and
  // headers carry tokens and signatures, and stay out of the log.
  if (settings_.accessLog) {
    std::clog << clientAddress(request) << ' ' << request.method << ' ' << request.path << ' '
              << reply.status << ' ' << reply.body.size() << '\n';
  }
  return reply;
}

Reply GameServices::route(const HttpRequest& request) {
  if (request.path == "/health") {
    return request.method == "GET" ? health() : refused(405);
  }
  if (!limiter_.allow(clientAddress(request))) return refused(429);
  if (auto answer = crossOrigin_.preflight(request)) return *answer;
  if (request.method != "POST") return refused(404);
  const std::string& path = request.path;
  if (path == protocol::kGatewayPath) return gateway(FormBody(request.body));
  if (path == protocol::kErrorGatewayPath) return errorGateway(FormBody(request.body));
  if (path == protocol::kAdSequencePath) return adConfiguration();
  if (path == protocol::kRedemptionPath) return redemption(FormBody(request.body));
  if (path == protocol::kErrorScreenshotPath) {
    return screenshot(request.header("id"), request.header("action"), request.body);
  }
  return refused(404);
}

}  // namespace server
