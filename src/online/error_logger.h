// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Error reporting: when an error escapes every handler, one report of it goes
// to the maker's server, with the call stack, a description of the device
// and, when the server wants one, a screenshot; the game then carries on.
//
// Whether reports are sent is the server's decision, asked anew at every
// launch (getErrorStatus); only when it says yes does the logger take the
// engine's unhandled errors. At most one report is sent per launch: the
// handler lets go of the engine on the first error, so later ones take the
// engine's default course. On Android the error is also recorded with the
// crash-report service.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "online/crash_reports.h"

namespace online {

// What the server's getErrorStatus answer allows: reports (by the flag of the
// player's platform) and screenshots with them. An answer that cannot be read,
// or whose `error` is not 0, allows neither.
struct ErrorStatus {
  bool reporting = false;
  bool screenshots = false;
};
ErrorStatus readErrorStatus(std::string_view body, bool iOS);

class ErrorLogger {
 public:
  static constexpr double kSaveDelayMs = 3;
  static constexpr double kUploadDelayMs = 2500;

  // `server`: scheme and host, shared with the gateway client. The context
  // must outlive the logger; its language and device identity are read when
  // a report is built, so they may be filled in after load().
  ErrorLogger(app::AppContext& ctx, std::string server);
  ~ErrorLogger();
  ErrorLogger(const ErrorLogger&) = delete;
  ErrorLogger& operator=(const ErrorLogger&) = delete;

  // Asks the server whether to report; its answer arms the logger.
  void load();
  // The handler of the engine's unhandled-error event; always true (dealt with).
  bool logError(const engine::UnhandledError& error);

  // Where the crash-report service is present (Android), errors go there too.
  void setCrashReports(CrashReports* crash) { crash_ = crash; }
  // Values other parts of the game want in every report ("environmentVars").
  nlohmann::json& errorLogVars() { return errorLogVars_; }

  bool reportingOn() const { return reporting_; }
  bool screenshotsOn() const { return screenshots_; }
  bool reportSent() const { return sent_; }
  // The screenshot of the report, once saved.
  const std::optional<std::filesystem::path>& screenshot() const { return screenshot_; }

 private:
  void takeStatus(const engine::HttpResponse& reply);
  void attach();
  void detach();
  void prepareScreenshot();
  void sendReport(const engine::UnhandledError& error, nlohmann::json frames);
  void afterReport(const engine::HttpResponse& reply);
  nlohmann::ordered_json buildReport(const engine::UnhandledError& error,
                                     nlohmann::json frames) const;
  void postForm(const std::string& path, const protocol::FormFields& fields,
                engine::HttpListener listener);

  app::AppContext& ctx_;
  engine::Engine& engine_;
  std::string server_;
  CrashReports* crash_ = nullptr;
  nlohmann::json errorLogVars_ = nlohmann::json::object();
  bool reporting_ = false, screenshots_ = false, sent_ = false, attached_ = false;
  std::optional<std::filesystem::path> screenshot_;
  engine::TimerHandle saveTimer_, uploadTimer_;
  // Last, so that it goes first: no reply reaches a logger being destroyed.
  std::unique_ptr<engine::HttpClient> http_;
};

// The stack as the report lists it: one text per frame, outwards from the
// frame that called the error handler.
nlohmann::json callStackFrames(const std::string& stackTrace);

// The report's JSON text as the form carries it: every "&" becomes "amp;".
std::string reportFormText(const std::string& json);

}  // namespace online
