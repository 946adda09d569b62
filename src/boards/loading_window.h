// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loading window through which a board screen leaves for its next scene:
// a dimmed, touch-proof screen with "Loading. Please wait..." and, after a
// pause (shorter towards the menu), the scene change.
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"

namespace boards {

inline constexpr double kLoadingDelayMs = 1500;
inline constexpr double kLoadingDelayToMenuMs = 500;

double loadingDelayMs(const std::string& sceneName);

// Shows the window on top of `layer` and, after loadingDelayMs(sceneName),
// fades everything in `layer` out while it rises to center_y - 240, asking
// ctx.navigator.changeScene for `sceneName` with `params` (an empty record for null)
// in the same moment.
void loadingWindow(app::AppContext& ctx, engine::Group& layer, const nlohmann::json& params,
                   const std::string& sceneName);

}  // namespace boards
