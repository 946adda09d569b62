// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/error_logger.h"

#include <iostream>
#include <sstream>
#include <utility>

#include "engine/system_text.h"
#include "online/error_screenshot.h"
#include "online/number_text.h"
#include "protocol/endpoints.h"

namespace online {
namespace {

const engine::HttpHeaders& formHeaders() {
  static const engine::HttpHeaders headers = {
      {"User-Agent", "Quorrin Network Agent/1.00"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Accept-Language", "en-US"},
  };
  return headers;
}

// A status value as a number: 1 and "1" alike; anything else is none.
std::optional<double> statusNumber(const nlohmann::json& status, const char* member) {
  const auto it = status.find(member);
  if (it == status.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return readTrimmedNumber(it->get<std::string>());
  return std::nullopt;
}

bool statusIs(const nlohmann::json& status, const char* member, double value) {
  const auto number = statusNumber(status, member);
  return number && *number == value;
}

}  // namespace

ErrorStatus readErrorStatus(std::string_view body, bool iOS) {
  // Parsed without exceptions: a body that is not JSON gives a discarded value, which fails
  // is_object, so a broken reply yields the default ErrorStatus.
  const auto status = nlohmann::json::parse(body, nullptr, false);
  // No `error` member counts as an error.
  if (!status.is_object() || statusNumber(status, "error").value_or(1) != 0) return {};
  return {statusIs(status, iOS ? "send_error_reports" : "send_error_reports_android", 1),
          statusIs(status, "send_error_screenshots", 1)};
}

nlohmann::json callStackFrames(const std::string& stackTrace) {
  nlohmann::json frames = nlohmann::json::array();
  std::istringstream lines(stackTrace);
  std::string line;
  // Only leading ErrorLogger lines are dropped: once another line has been kept, a later one
  // naming the class stays in the list.
  bool pastHandler = false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // The handler's own frames (and the lambda that called it) come first.
    if (!pastHandler && line.find("online::ErrorLogger") != std::string::npos) continue;
    pastHandler = true;
    frames.push_back(line);
  }
  return frames;
}

std::string reportFormText(const std::string& json) {
  std::string text;
  text.reserve(json.size());
  for (char c : json) {
    if (c == '&') {
      text += "amp;";
    } else {
      text += c;
    }
  }
  return text;
}

ErrorLogger::ErrorLogger(app::AppContext& ctx, std::string server)
    : ctx_(ctx),
      engine_(*ctx.services.engine),
      server_(std::move(server)),
      http_(std::make_unique<engine::HttpClient>(engine_.poster())) {}

ErrorLogger::~ErrorLogger() {
  // The timers' callbacks use this object, so they must not fire after it is gone.
  engine_.cancelTimer(saveTimer_);
  engine_.cancelTimer(uploadTimer_);
  if (attached_) detach();
}

void ErrorLogger::postForm(const std::string& path, const protocol::FormFields& fields,
                           engine::HttpListener listener) {
  http_->postForm(server_ + path, formHeaders(), fields, std::move(listener));
}

void ErrorLogger::load() {
  const std::string appName = ctx_.services.device ? ctx_.services.device->appName() : "";
  postForm(protocol::kErrorGatewayPath, {{"action", "getErrorStatus"}, {"game_name", appName}},
           [this](const engine::HttpResponse& reply) { takeStatus(reply); });
}

void ErrorLogger::takeStatus(const engine::HttpResponse& reply) {
  if (reply.isError) return;
  const bool iOS =
      ctx_.services.device && ctx_.services.device->platform() == engine::Platform::IOS;
  const ErrorStatus status = readErrorStatus(reply.response, iOS);
  reporting_ = status.reporting;
  screenshots_ = status.screenshots;
  if (reporting_) attach();
}

void ErrorLogger::attach() {
  attached_ = true;
  engine_.setUnhandledErrorListener(
      [this](const engine::UnhandledError& error) { return logError(error); });
}

// Called from inside the listener being removed: nothing of the listener is
// touched after this.
void ErrorLogger::detach() {
  attached_ = false;
  engine_.setUnhandledErrorListener(nullptr);
}

bool ErrorLogger::logError(const engine::UnhandledError& error) {
  // Removed before anything else, so an error raised while reporting does not come back here
  // through the listener.
  if (attached_) detach();
  if (reporting_ && !sent_) {
    // Set before the work begins and not cleared afterwards, so one logger sends one report even
    // if the listener is installed again.
    sent_ = true;
    nlohmann::json frames = callStackFrames(engine::currentStackTrace());
    if (screenshots_) prepareScreenshot();
    sendReport(error, std::move(frames));
  }
  if (crash_) {
    // Recorded even if no report was sent; the message also fills the frame's class name.
    crash_->recordError(error.message, 0, {{error.message, "", "errorLogger", 0}});
  }
  return true;
}

void ErrorLogger::prepareScreenshot() {
  if (!engine_.renderer) return;
  // A headless run has not drawn the frames since its last picture.
  if (!engine_.renderEveryFrame) engine_.renderer->render(engine_.stage());
  const engine::CapturedImage captured = engine_.renderer->capture();
  if (captured.width <= 0 || captured.height <= 0) return;
  auto image = std::make_shared<engine::CapturedImage>(
      scaledCapture(captured, screenshotScale(engine_.content().width)));
  const auto file = engine::pathFromUtf8(ctx_.services.temporaryDir) /
                    screenshotFileName(captured.width, captured.height, engine_.wallSeconds());
  saveTimer_ =
      engine_.performWithDelay(kSaveDelayMs, [this, image, file](const engine::TimerEvent&) {
        if (saveJpeg(*image, file, kScreenshotQuality)) screenshot_ = file;
        image->rgba.clear();
        image->rgba.shrink_to_fit();
      });
}

nlohmann::ordered_json ErrorLogger::buildReport(const engine::UnhandledError& error,
                                                nlohmann::json frames) const {
  nlohmann::ordered_json environment = nlohmann::ordered_json::object();
  for (const auto& [key, value] : errorLogVars_.items()) environment[key] = value;
  environment["timeFromAppStart"] = engine_.now();
  nlohmann::ordered_json report;
  report["errorMessage"] = error.message;
  report["debugMessage"] = error.stackTrace;
  report["fullTraceback"] = std::move(frames);
  report["environmentVars"] = std::move(environment);
  report["lang"] = ctx_.services.lang;
  report["device_id"] = ctx_.services.device_id;
  report["device_name"] = ctx_.services.device ? ctx_.services.device->model() : "";
  report["app_name"] = ctx_.services.device ? ctx_.services.device->appName() : "";
  report["app_version"] = ctx_.services.device ? ctx_.services.device->appVersion() : "";
  return report;
}

void ErrorLogger::sendReport(const engine::UnhandledError& error, nlohmann::json frames) {
  // Bytes that are not UTF-8 (a message from anywhere) are replaced, not fatal.
  const std::string json = buildReport(error, std::move(frames))
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  postForm(protocol::kErrorGatewayPath,
           {{"action", "logError"}, {"userid", "0"}, {"json", reportFormText(json)}},
           [this](const engine::HttpResponse& reply) { afterReport(reply); });
}

void ErrorLogger::afterReport(const engine::HttpResponse& reply) {
  uploadTimer_ = engine_.performWithDelay(kUploadDelayMs, [this, reply](const engine::TimerEvent&) {
    if (reply.isError || !screenshots_ || !screenshot_ || reply.response.empty()) return;
    // A reply that is no number names no id to file the picture under.
    const auto id = readTrimmedNumber(reply.response);
    if (!id || *id == 0) return;
    http_->uploadFile(server_ + protocol::kErrorScreenshotPath,
                      {{"id", numberText(*id)}, {"action", "upload_image"}}, *screenshot_,
                      "image/jpeg", [](const engine::HttpResponse&) {});
  });
}

}  // namespace online
