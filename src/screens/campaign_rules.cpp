// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/campaign_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app/integrity_hash.h"
#include "app/player_records.h"
#include "boards/level_config.h"
#include "boards/sprite_sheets.h"
#include "engine/saturating.h"
#include "screens/parameter_record.h"
#include "widgets/clock_text.h"

namespace screens {

namespace {

namespace sheets = boards::sheets;

constexpr double kLivesOffset = 45;  // from the indicator panel's centre
constexpr double kBoardsOffset = 88;
// Also the upper bound of the clamp in showCount, so both icon sets need frames 1 to 5.
constexpr int kIconSteps = 5;  // life-1..life-5, screen-x1..screen-x5

// A sprite of the icon sheet that can show `prefix`1 to `prefix`5.
std::shared_ptr<engine::Sprite> addCountIcon(app::AppContext& ctx, engine::Group& bar,
                                             const std::string& prefix, const std::string& name,
                                             double x, double y) {
  const auto& icons = sheets::icons();
  std::vector<engine::SpriteSequence> steps;
  for (int k = 1; k <= kIconSteps; ++k) {
    const std::string frame = prefix + std::to_string(k);
    steps.push_back(sheets::frameSequence(icons, frame, frame));
  }
  auto icon = engine::newSprite(&bar, icons.open(ctx.layout.graphicsX2), std::move(steps));
  icon->x = x;
  icon->y = y;
  icon->name = name;
  return icon;
}

void showCount(engine::Sprite& icon, const std::string& prefix, int count) {
  // Counts beyond the artwork stay at its ends: 7 shows picture 5, and 0 shows picture 1.
  const std::string frame = prefix + std::to_string(std::clamp(count, 1, kIconSteps));
  icon.setSequence(frame);
  icon.fields["shows"] = frame;
}

}  // namespace

CampaignBoard CampaignBoard::from(const nlohmann::json& params) {
  const ParameterRecord record(params);
  const auto& table = boards::level_config::init();
  CampaignBoard board;
  board.levelCount = table.size();
  board.level = std::clamp(record.smallNumber("level").value_or(1), 1, table.size());
  const auto& level = table[board.level];
  board.screens = level.screens;
  board.current_screen = std::max(record.smallNumber("current_screen").value_or(1), 1);
  board.time = record.smallNumber("time_left").value_or(level.time);
  board.livescount = record.smallNumber("livescount").value_or(level.lives);
  board.elapsed_seconds = record.wholeNumber("elapsed_seconds").value_or(0);
  board.level_errors = std::max<int64_t>(record.wholeNumber("level_errors").value_or(0), 0);
  return board;
}

CampaignRules::CampaignRules(app::AppContext& ctx, const CampaignBoard& board)
    : ctx_(ctx), board_(board) {
  if (ctx.services.settings && ctx.services.hashes)
    progress_ = app::readLevel(*ctx.services.settings, *ctx.services.hashes);
}

void CampaignRules::addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) {
  setBarNote(*screen.addBarNote(BarSide::Left, "level-number"),
             ctx_.services.text("level") + " " + std::to_string(board_.level));
  // The allowance in words beside the bar, as the hearts count it down; a
  // level without one says so.
  wrongPairsNote_ = screen.addBarNote(BarSide::Right, "wrong-pairs-left");
  if (board_.livescount > 0) {
    livesIcon_ = addCountIcon(ctx_, bar, "life-", "lives", x + kLivesOffset, y);
    showLives(board_.livescount);
  } else {
    setBarNote(*wrongPairsNote_, ctx_.services.text("wrong_pairs_free"));
  }
  auto boardsIcon = addCountIcon(ctx_, bar, "screen-x", "board-icon", x + kBoardsOffset, y);
  showCount(*boardsIcon, "screen-x", board_.screens);
}

void CampaignRules::showLives(int lives) {
  if (livesIcon_) showCount(*livesIcon_, "life-", lives);
  if (wrongPairsNote_) {
    setBarNote(*wrongPairsNote_, ctx_.services.text("wrong_pairs_left") + std::to_string(lives));
  }
}

void CampaignRules::wrongPairCounted(BoardScreen& screen) {
  if (board_.livescount <= 0) return;
  const int left = board_.livescount - screen.errorCount();
  if (left > 0) {
    showLives(left);
  } else {
    if (wrongPairsNote_) {
      setBarNote(*wrongPairsNote_, ctx_.services.text("wrong_pairs_left") + "0");
    }
    screen.showGameover(GameOverReason::TooManyErrors);
  }
}

void CampaignRules::boardCleared(BoardScreen& screen) {
  if (board_.isLastBoard()) {
    levelCleared(screen);
    return;
  }
  screen.cancelClock();
  // Time left, elapsed seconds and errors carry over to the next board, but livescount is passed
  // on unreduced, so lives lost on this board are restored.
  screen.leave(
      {"game",
       {{"level", board_.level},
        {"current_screen", engine::saturatingAdd(board_.current_screen, 1)},
        {"time_left", screen.timeLeft()},
        {"livescount", board_.livescount},
        {"elapsed_seconds", engine::saturatingAdd(board_.elapsed_seconds, screen.secondsOnBoard())},
        {"level_errors",
         engine::saturatingAdd<int64_t>(board_.level_errors, screen.errorCount())}}});
}

void CampaignRules::levelCleared(BoardScreen& screen) {
  if (ctx_.services.settings && ctx_.services.hashes) {
    app::raiseLevel(*ctx_.services.settings, *ctx_.services.hashes, board_.level);
  }
  screen.cancelClock();
  // The whole level's time: the earlier boards' seconds come with the record.
  const int64_t seconds = engine::saturatingAdd(board_.elapsed_seconds, screen.secondsOnBoard());
  const auto beaten = recordLevel(
      seconds, engine::saturatingAdd<int64_t>(board_.level_errors, screen.errorCount()));

  ResultWindow window;
  window.fields = {{"result", "level-cleared"}, {"level", board_.level}};
  window.mark = newRecordMark(ctx_, beaten);
  window.centerY = screen.fieldY();
  window.fadeIn = true;
  const bool last = board_.isLastLevel();
  if (last) {
    window.lines = {{ctx_.services.text("congratulations")}, {ctx_.services.text("game_over")}};
  } else {
    window.lines = {
        {ctx_.services.text("level") + " " + std::to_string(board_.level) + " " +
         ctx_.services.text("cleared")},
        {ctx_.services.text("time") + ": " +
         widgets::clockText(static_cast<int>(std::clamp<int64_t>(seconds, 0, INT32_MAX)))}};
  }
  window.buttons = {{"next-button", ctx_.services.text("next_level"),
                     screen.leaving({"game", {{"level", board_.level + 1}}}), !last},
                    {"window-menu-button", ctx_.services.text("menu"), screen.leaving({"menu"})}};
  showResultWindow(ctx_, screen.guiLayer(), window);
}

std::vector<std::string> CampaignRules::recordLevel(int64_t seconds, int64_t errors) {
  auto records = app::recordsOf(ctx_);
  if (!records) return {};
  std::vector<std::string> beaten;
  if (records->recordIfBeaten(app::records::levelSeconds(board_.level), seconds))
    beaten.emplace_back("beaten_time");
  if (records->recordIfBeaten(app::records::levelErrors(board_.level), errors))
    beaten.emplace_back("beaten_errors");
  return beaten;
}

ResultWindow CampaignRules::gameOverWindow(BoardScreen& screen, GameOverReason reason) {
  ResultWindow window;
  window.fields = {{"result", "game-over"}, {"level", board_.level}};
  window.centerY = ctx_.layout.center_y;
  window.lines = {
      {ctx_.services.text("game_over"), 46},
      {ctx_.services.text("fail_reason_" + std::to_string(static_cast<int>(reason))), 42}};
  window.buttons = {
      {"window-restart-button", ctx_.services.text("restart"), screen.leaving(restartExit())},
      {"window-menu-button", ctx_.services.text("menu"), screen.leaving({"menu"})}};
  return window;
}

nlohmann::json CampaignRules::boardRecord() const {
  return {{"level", board_.level},
          {"current_screen", board_.current_screen},
          {"time_left", board_.time},
          {"livescount", board_.livescount},
          {"elapsed_seconds", board_.elapsed_seconds},
          {"level_errors", board_.level_errors}};
}

Exit CampaignRules::restartExit() const {
  // Only the level is passed, so CampaignBoard::from starts again at board 1 with no elapsed
  // seconds or errors.
  return {"game", {{"level", board_.level}}};
}

std::unique_ptr<ModeRules> makeCampaignRules(app::AppContext& ctx, const nlohmann::json& params) {
  return std::make_unique<CampaignRules>(ctx, CampaignBoard::from(params));
}

}  // namespace screens
