// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The duel until the first mistake, the scene "versusmistake": each turn goes
// on board after board until its first wrong pair (or a board without pairs)
// and has no clock.
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "screens/duel_rules.h"

namespace screens {

DuelKind versusMistake();
std::unique_ptr<ModeRules> makeVersusMistakeRules(app::AppContext& ctx,
                                                  const nlohmann::json& params);

}  // namespace screens
