// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/zen_rules.h"

#include <cstdint>

#include "app/player_records.h"
#include "boards/sprite_sheets.h"
#include "engine/saturating.h"
#include "screens/parameter_record.h"

namespace screens {

namespace {

namespace sheets = boards::sheets;

constexpr double kPointsIconOffset = 25;  // from the indicator panel's centre
constexpr double kScoreOffset = 75;

}  // namespace

ZenBoard ZenBoard::from(const nlohmann::json& params) {
  ZenBoard board;
  board.relax = RelaxBoard::from(params);
  // A carried time is always at least a second (below that the game was
  // over); anything else cannot continue a game and starts the clock afresh.
  const auto seconds = ParameterRecord(params).wholeNumber("time_left");
  if (seconds && *seconds >= 1 && *seconds <= INT32_MAX)
    board.time_left = static_cast<int>(*seconds);
  return board;
}

ZenRules::ZenRules(app::AppContext& ctx, const ZenBoard& board)
    : RelaxRules(ctx, board.relax, "zen"), time_(board.time_left) {}

void ZenRules::addIndicators(BoardScreen&, engine::Group& bar, double x, double y) {
  const auto& icons = sheets::icons();
  auto icon = engine::newSprite(&bar, icons.open(ctx_.layout.graphicsX2),
                                {sheets::frameSequence(icons, "scores", "scores")});
  icon->x = x + kPointsIconOffset;
  icon->y = y;
  icon->name = "points-icon";
  addScoreText(bar, x + kScoreOffset, y);
}

void ZenRules::pairMade(BoardScreen& screen) {
  // The clock text shows the bonus at its next tick.
  screen.setTimeLeft(engine::saturatingAdd(screen.timeLeft(), kZenPairBonusSeconds));
  RelaxRules::pairMade(screen);
}

void ZenRules::boardCleared(BoardScreen& screen) {
  // The loading pause between boards costs no time.
  screen.cancelClock();
  RelaxRules::boardCleared(screen);
}

nlohmann::json ZenRules::boardRecord() const {
  auto record = RelaxRules::boardRecord();
  record["time_left"] = time_;
  return record;
}

nlohmann::json ZenRules::nextBoardRecord(BoardScreen& screen) const {
  auto record = RelaxRules::nextBoardRecord(screen);
  record["time_left"] = screen.timeLeft();
  return record;
}

std::vector<std::string> ZenRules::recordResult(BoardScreen& screen) {
  auto records = app::recordsOf(ctx_);
  if (!records) return {};
  std::vector<std::string> beaten;
  if (records->recordIfBeaten(app::records::kZenScore, score()))
    beaten.emplace_back("beaten_score");
  if (records->recordIfBeaten(app::records::kZenSeconds, gameSeconds(screen)))
    beaten.emplace_back("beaten_longest");
  return beaten;
}

std::unique_ptr<ModeRules> makeZenRules(app::AppContext& ctx, const nlohmann::json& params) {
  return std::make_unique<ZenRules>(ctx, ZenBoard::from(params));
}

}  // namespace screens
