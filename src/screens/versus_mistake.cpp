// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/versus_mistake.h"

namespace screens {

DuelKind versusMistake() {
  return {"versusmistake", "versus_type1", false};
}

std::unique_ptr<ModeRules> makeVersusMistakeRules(app::AppContext& ctx,
                                                  const nlohmann::json& params) {
  return std::make_unique<DuelRules>(ctx, versusMistake(), DuelRecord::from(params));
}

}  // namespace screens
