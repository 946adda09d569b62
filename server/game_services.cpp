/*
 * Answers the game's HTTP requests. install registers the routes; a request first passes the rate
 * limiter, then its body is read up to a size limit, and a handler turns it into calls on the
 * Store and a Reply. Most replies are short texts: "1", "0" or a new id, with the HTTP status
 * giving the kind of refusal. Handlers share the store and the settings, and signed requests are
 * checked before their fields are parsed.
 */
#include "server/game_services.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>

#include <nlohmann/json.hpp>

#include "online/request_signing.h"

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

std::string temporaryName() {
  // One generator per thread needs no lock, and the random 64-bit name keeps uploads running at
  // the same time out of each other's partial files.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return ".upload-" + std::to_string(random());
}

}  // namespace

bool signatureMatches(const app::ServiceKeys& keys, const std::string& deviceId,
                      const std::string& text, const std::string& hash) {
  // A request without a hash fails before anything is computed.
  if (hash.empty()) return false;
  return sameText(online::enhashdid(keys, deviceId, text), hash);
}

// The limiter reads settings_, not the parameter, which has been moved from by then. This needs
// settings_ declared before limiter_ in the class, since members are initialised in that order.
GameServices::GameServices(Store& store, ServiceSettings settings)
    : store_(store),
      settings_(std::move(settings)),
      limiter_(settings_.requestsPerSecond, settings_.requestBurst) {}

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

Reply GameServices::pushToken(const FormBody& form) {
  const std::string userid = form.value("userid");
  const std::string token = form.value("onesignal_id");
  // The signed text is the two fields joined with nothing between: userid "12" and token "abc"
  // sign as "12abc". It has to use the strings as received, since a number parsed and written
  // again could differ, as "012" would.
  if (!signatureMatches(settings_.keys, form.value("deviceID"), userid + token,
                        form.value("hash"))) {
    return refused(403);
  }
  const auto id = positiveId(userid);
  // An overlong token is refused, not clipped, because a shortened one would be a different token.
  if (!id || token.empty() || token.size() > kLongestToken) return refused(400);
  return store_.setPushToken(*id, token) ? text("1") : refused(404);
}

Reply GameServices::notificationSchedule(const FormBody& form) {
  const std::string userid = form.value("userid");
  const std::string json = form.value("notification");
  // Signs the JSON text as it was sent. Parsing comes afterwards, as writing the parsed value out
  // again could change its spacing or key order and so the hash.
  if (!signatureMatches(settings_.keys, form.value("deviceID"), userid + json,
                        form.value("hash"))) {
    return refused(403);
  }
  const auto id = positiveId(userid);
  const auto schedule = scheduleOf(json);
  if (!id || !schedule) return refused(400);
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

// Writes the picture to a temporary file, claims the report's slot in the store, then renames the
// file into place. Each failing step removes the partial file, and a failed rename also gives the
// slot back.
Reply GameServices::screenshot(const std::string& reportId, const std::string& action,
                               const std::string& body) {
  const auto id = positiveId(reportId);
  if (action != "upload_image" || !id || !looksLikeJpeg(body)) return refused(400);
  if (!store_.errorReporting().screenshots) return refused(403);
  namespace fs = std::filesystem;
  std::error_code error;
  // A failure here is not tested on its own: without the directory the file cannot be opened, and
  // the write check below answers 500.
  fs::create_directories(settings_.screenshotDir, error);
  // Built from the parsed number, so the name is digits only: report 42 gives "42.jpg".
  const fs::path file = settings_.screenshotDir / (std::to_string(*id) + ".jpg");
  const fs::path partial = settings_.screenshotDir / temporaryName();
  {
    // The enclosing block closes the file before it is renamed.
    std::ofstream out(partial, std::ios::binary);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Flushing brings out a full disk or a failed open now, before the slot is claimed. Left to
    // the destructor, such an error would go unnoticed.
    if (!out.flush()) {
      fs::remove(partial, error);
      return refused(500);
    }
  }
  // One picture per report, never replaced: claiming the slot first means a
  // second upload for the same report cannot overwrite the first.
  if (!store_.claimScreenshot(*id, file.string())) {
    fs::remove(partial, error);
    return refused(409);
  }
  // Both names are in the same directory, so the finished picture appears under its final name in
  // one step and not half written.
  fs::rename(partial, file, error);
  if (error) {
    // Without this the report would keep a claimed slot with no picture, and another upload for it
    // would get 409.
    store_.releaseScreenshot(*id);
    fs::remove(partial, error);
    return refused(500);
  }
  return text("1");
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

namespace {

void send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.contentType.c_str());
}

// Reads the body through the handler so that the size limit is ours and a
// form of any length reaches the form reader.
std::optional<std::string> readBody(const httplib::ContentReader& reader, size_t limit) {
  std::string body;
  bool tooLong = false;
  reader([&](const char* data, size_t length) {
    // Checked before appending, so the body does not grow past the limit; one of exactly that size
    // still passes. Returning false stops the reading.
    if (body.size() + length > limit) {
      tooLong = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  if (tooLong) return std::nullopt;
  return body;
}

using FormHandler = std::function<Reply(const FormBody&)>;

}  // namespace

// Only sets up the server; listening is left to the caller. The handlers keep a pointer to this
// object, so it must outlive the server's use of them.
void GameServices::install(httplib::Server& http) {
  const size_t limit = settings_.maxBodyBytes;
  http.set_payload_max_length(limit);
  http.set_read_timeout(10, 0);
  // Replies are small: sent at once rather than held back for more.
  http.set_tcp_nodelay(true);
  // A game launch sends a handful of requests and a proxy in front keeps its
  // connections open: both reuse a connection for more than the library's 5.
  http.set_keep_alive_max_count(100);
  http.set_write_timeout(10, 0);

  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Health checks skip the limiter, so a frequent probe neither uses up an address's allowance
    // nor gets a 429.
    if (req.path == "/health") return httplib::Server::HandlerResponse::Unhandled;
    std::string address = req.remote_addr;
    // Behind a proxy every connection comes from the proxy's address, and all players would share
    // one allowance. Without the setting the header is ignored, since a client can send what it
    // likes in it.
    if (settings_.behindProxy && req.has_header("X-Real-IP")) {
      address = req.get_header_value("X-Real-IP");
    }
    if (limiter_.allow(address)) return httplib::Server::HandlerResponse::Unhandled;
    send(res, refused(429));
    // Handled ends the request with the reply just set; Unhandled lets routing go on.
    return httplib::Server::HandlerResponse::Handled;
  });

  // The route's handler copies both the limit and the function, because it runs long after this
  // lambda is gone.
  const auto formRoute = [&http, limit](const char* path, FormHandler handler) {
    http.Post(path, [handler, limit](const httplib::Request&, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
      const auto body = readBody(reader, limit);
      if (!body) return send(res, refused(413));
      send(res, handler(FormBody(*body)));
    });
  };
  formRoute("/brindlewick/gateway.php", [this](const FormBody& f) { return gateway(f); });
  formRoute("/quorrin/gateway.php", [this](const FormBody& f) { return errorGateway(f); });
  // The form is ignored: each caller gets the same sequence.
  formRoute("/marquell.php", [this](const FormBody&) { return adConfiguration(); });
  formRoute("/vostrel/redeem_gateway.php", [this](const FormBody& f) { return redemption(f); });
  http.Post("/quorrin/uploader_error.php", [this, limit](const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const httplib::ContentReader& reader) {
    const auto body = readBody(reader, limit);
    if (!body) return send(res, refused(413));
    // The body is the picture itself, so the report id and the action come in headers.
    send(res, screenshot(req.get_header_value("id"), req.get_header_value("action"), *body));
  });
  http.Get("/health",
           [this](const httplib::Request&, httplib::Response& res) { send(res, health()); });

  http.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
        std::string why = "unknown failure";
        try {
          // Rethrowing is the way to get at the message inside an exception_ptr. It goes to the
          // error output, while the game sees only "0" with status 500.
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          why = e.what();
        } catch (...) {
        }
        std::cerr << "error: " << req.path << ": " << why << std::endl;
        send(res, refused(500));
      });
  // Method, path, status and size only: bodies and headers carry tokens and
  // signatures, and stay out of the log.
  if (!settings_.accessLog) return;
  // Must stay last: code added below the early return above would not run when the access log is
  // off.
  http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::clog << req.remote_addr << ' ' << req.method << ' ' << req.path << ' ' << res.status << ' '
              << res.body.size() << '\n';
  });
}

}  // namespace server
