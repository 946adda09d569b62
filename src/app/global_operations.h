// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small operations many screens call: the interstitial rule, a coordinate that
// follows the screen width, a one-level copy and the usage-statistics hook.
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"

namespace app {

// Asks the advertisement rotation for an interstitial (period 420) once a
// scene other than the menu was entered in this launch; the result is ignored.
void showInterBanner(const AppContext& ctx);

// `min` up to a 4:3 width (1024), `max` from a 2:1 width (1536), linear between.
double calculateAdaptivePosition(const AppContext& ctx, double min, double max);
double calculateAdaptivePosition(double width, double min, double max);

// The settings key of the player's choice of language ("ru" or "en"; no row:
// the interface language decides).
inline constexpr const char* kLanguageSetting = "language";

// Makes `lang` the game's language at once: the shared text table is rebuilt in
// place (every holder of it sees the new texts) and the choice is stored, so the
// next start speaks it too. The screen shown draws its texts again itself.
void chooseLanguage(AppContext& ctx, std::string_view lang);

// Names the game in the window's title bar in the language it speaks.
void showGameNameInTitle(AppContext& ctx);

// A hook for usage statistics; it has no effect.
void sendStatistics(std::string_view provider, std::string_view eventType, bool isClick = false,
                    std::string_view destination = {});

}  // namespace app
