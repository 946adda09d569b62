// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/versus_time.h"

namespace screens {

DuelKind versusTime() {
  return {"versustime", "versus_type2", true};
}

std::unique_ptr<ModeRules> makeVersusTimeRules(app::AppContext& ctx, const nlohmann::json& params) {
  return std::make_unique<DuelRules>(ctx, versusTime(), DuelRecord::from(params));
}

}  // namespace screens
