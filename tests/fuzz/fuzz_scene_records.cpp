// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter records a board screen starts from. They arrive from the
// previous screen, and from --params and the automation driver, so any JSON
// may come: each mode reads what it can and starts from defaults otherwise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "boards/board_generator.h"
#include "screens/campaign_rules.h"
#include "screens/duel_rules.h"
#include "screens/relax_rules.h"
#include "screens/zen_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto params = nlohmann::json::parse(text, nullptr, false);
  if (params.is_discarded()) return 0;

  const auto campaign = screens::CampaignBoard::from(params);
  if (campaign.level < 1 || campaign.level > campaign.levelCount) __builtin_trap();
  const auto relax = screens::RelaxBoard::from(params);
  if (relax.current_screen < 1) __builtin_trap();
  screens::ZenBoard::from(params);

  const auto duel = screens::DuelRecord::from(params);
  if (duel.player != 1 && duel.player != 2) __builtin_trap();
  if (!duel.generated_words.is_array()) __builtin_trap();
  // Player 2 replays player 1's recorded boards.
  for (const auto& board : duel.generated_words) boards::boardFromJson(board);
  return 0;
}
