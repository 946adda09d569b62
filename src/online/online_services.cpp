// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/online_services.h"

#include <filesystem>
#include <utility>

#include "app/app_context.h"
#include "app/startup.h"
#include "engine/system_text.h"

namespace online {

const protocol::ServiceConfig& OnlineServices::config(const app::AppContext& ctx) {
  if (!config_) {
    config_ = protocol::ServiceConfig::load(
        engine::pathFromUtf8(ctx.services.resourceDir) / "config" / "services.ini", environment_);
  }
  return *config_;
}

void OnlineServices::loadErrorReporting(app::AppContext& ctx) {
  logger_ = std::make_unique<ErrorLogger>(ctx, config(ctx).find("gateway_url").value_or(""));
  // The pointer is null when crash reporting has not started yet; startCrashReports then hands it
  // over, so the two steps may come in either order.
  logger_->setCrashReports(crash_.get());
  logger_->load();
}

void OnlineServices::loadPushService(app::AppContext&) {
  push_ = std::make_unique<PushService>(environment_("BRIND_PUSH_TOKEN"));
}

void OnlineServices::startCrashReports(app::AppContext&) {
  crash_ = std::make_unique<CrashReports>();
  if (logger_) logger_->setCrashReports(crash_.get());
}

void OnlineServices::startRegistration(app::AppContext& ctx) {
  const protocol::ServiceConfig& settings = config(ctx);
  gateway_ = std::make_unique<GatewayClient>(
      ctx, GatewayOptions{settings.find("gateway_url").value_or(""), settings.keys(), push_.get()});
  gateway_->startRegistration();
}

void OnlineServices::sendNotificationSchedule(app::AppContext&) {
  if (gateway_) gateway_->sendNotificationSchedule();
}

void OnlineServices::updatePushToken() {
  if (gateway_) gateway_->updatePushToken();
}

std::string OnlineServices::enhashdid(std::string_view text) const {
  return gateway_ ? gateway_->enhashdid(text) : std::string();
}

std::shared_ptr<OnlineServices> installOnlineServices(app::StartupHooks& hooks,
                                                      protocol::EnvLookup environment) {
  auto services = std::make_shared<OnlineServices>(std::move(environment));
  hooks.loadErrorReporting = [services](app::AppContext& ctx) {
    services->loadErrorReporting(ctx);
  };
  hooks.loadPushService = [services](app::AppContext& ctx) { services->loadPushService(ctx); };
  hooks.startAndroidServices = [services](app::AppContext& ctx) {
    services->startCrashReports(ctx);
  };
  hooks.startRegistration = [services](app::AppContext& ctx) { services->startRegistration(ctx); };
  hooks.sendNotificationSchedule = [services](app::AppContext& ctx) {
    services->sendNotificationSchedule(ctx);
  };
  return services;
}

}  // namespace online
