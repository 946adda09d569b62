// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zen game, the scene "zen": the relax game against a short clock. A new
// game starts with 30 seconds, every pair winds the clock up by 5 and scores
// by speed, every wrong pair costs a point; boards follow one another, the
// remaining time carried in the record, until the time runs out or a board
// runs out of pairs. The clock stands still between boards.
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"
#include "screens/board_screen.h"
#include "screens/relax_rules.h"

namespace screens {

inline constexpr int kZenStartSeconds = 30;
inline constexpr int kZenPairBonusSeconds = 5;

// What a zen board starts from; a missing or unusable field starts a new game.
struct ZenBoard {
  RelaxBoard relax;
  int time_left = kZenStartSeconds;
  static ZenBoard from(const nlohmann::json& params);
};

class ZenRules : public RelaxRules {
 public:
  ZenRules(app::AppContext& ctx, const ZenBoard& board);

  int clockSeconds() const override { return time_; }
  void addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) override;
  void pairMade(BoardScreen& screen) override;
  void boardCleared(BoardScreen& screen) override;
  nlohmann::json boardRecord() const override;

 protected:
  nlohmann::json nextBoardRecord(BoardScreen& screen) const override;
  std::vector<std::string> recordResult(BoardScreen& screen) override;

 private:
  int time_;
};

std::unique_ptr<ModeRules> makeZenRules(app::AppContext& ctx, const nlohmann::json& params);

}  // namespace screens
