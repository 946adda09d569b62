// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The duel against the clock, the scene "versustime": each turn has 180
// seconds of board time, carried from board to board, and wrong pairs cost
// nothing but their 500 ms.
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "screens/duel_rules.h"

namespace screens {

DuelKind versusTime();
std::unique_ptr<ModeRules> makeVersusTimeRules(app::AppContext& ctx, const nlohmann::json& params);

}  // namespace screens
