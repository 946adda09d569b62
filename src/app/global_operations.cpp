// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/global_operations.h"

#include "engine/engine.h"

namespace app {

namespace {
constexpr int kInterstitialPeriod = 420;
constexpr double kNarrowWidth = 1024;  // 4:3
constexpr double kWideWidth = 1536;    // 2:1
}  // namespace

void showInterBanner(const AppContext& ctx) {
  if (!ctx.services.settings || !ctx.navigator.showAdvertisement) return;
  if (ctx.services.settings->getSetting("session_game_played").asNumber() >= 1) {
    ctx.navigator.showAdvertisement(kInterstitialPeriod);
  }
}

double calculateAdaptivePosition(double width, double min, double max) {
  if (width <= kNarrowWidth) return min;
  if (width >= kWideWidth) return max;
  // With min 0 and max 100, a width of 1280 gives 100 × 256 / 512 = 50.
  return min + (max - min) * (width - kNarrowWidth) / (kWideWidth - kNarrowWidth);
}

double calculateAdaptivePosition(const AppContext& ctx, double min, double max) {
  return calculateAdaptivePosition(ctx.layout.width, min, max);
}

void chooseLanguage(AppContext& ctx, std::string_view lang) {
  auto* localization = ctx.services.localization;
  if (!localization) return;
  localization->choose(lang);
  ctx.services.translation = &localization->init();
  ctx.services.lang = localization->lang();
  if (ctx.services.settings) ctx.services.settings->setSetting(kLanguageSetting, ctx.services.lang);
  showGameNameInTitle(ctx);
}

void showGameNameInTitle(AppContext& ctx) {
  engine::Engine* engine = ctx.services.engine;
  if (engine && engine->ui) engine->ui->setWindowTitle(ctx.services.text("game_name"));
}

void sendStatistics(std::string_view /*provider*/, std::string_view /*eventType*/, bool /*isClick*/,
                    std::string_view /*destination*/) {}

}  // namespace app
