// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/relax_rules.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/l10n.h"
#include "app/player_records.h"
#include "boards/sprite_sheets.h"
#include "engine/saturating.h"
#include "screens/parameter_record.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

namespace {

constexpr double kScoreOffset = 55;  // from the indicator panel's centre

}  // namespace

int score_multiplier(int64_t seconds) {
  if (seconds <= 3) return 3;
  if (seconds <= 5) return 2;
  return 1;
}

std::string pointsLine(const app::AppContext& ctx, int64_t score) {
  if (score <= 0) return ctx.services.text("not_collected");
  const char* ending = "points";
  switch (app::l10n::pluralForm(ctx.services.lang, score)) {
    case app::l10n::PluralForm::One:
      ending = "points1";
      break;
    case app::l10n::PluralForm::Few:
      ending = "points2";
      break;
    case app::l10n::PluralForm::Many:
      break;
  }
  return ctx.services.text("collected") + std::to_string(score) + ctx.services.text(ending);
}

// The gap runs from the last pair, or from 0 for a board's first. Pairs at 2, 7 and 13 s have gaps
// of 2, 5 and 6 and earn 3, 2 and 1 points.
int SpeedScore::pair(int64_t secondsOnBoard) {
  const int points = score_multiplier(engine::saturatingSub(secondsOnBoard, lastPair_));
  lastPair_ = secondsOnBoard;
  score_ = engine::saturatingAdd<int64_t>(score_, points);
  return points;
}

void SpeedScore::restore(const nlohmann::json& state) {
  const ParameterRecord fields(state);
  score_ = fields.wholeNumber("score").value_or(score_);
  lastPair_ = std::max<int64_t>(fields.wholeNumber("last_pair").value_or(0), 0);
}

// There is no floor at 0, so the score can go negative. lastPair_ stays as it is: a mistake
// doesn't restart the gap, and the next pair is still timed from the last good one.
void SpeedScore::wrongPair() {
  score_ = engine::saturatingSub<int64_t>(score_, 1);
}

RelaxBoard RelaxBoard::from(const nlohmann::json& params) {
  const ParameterRecord record(params);
  RelaxBoard board;
  board.current_screen = std::max<int64_t>(record.wholeNumber("current_screen").value_or(1), 1);
  board.current_score = record.wholeNumber("current_score").value_or(0);
  board.elapsed_seconds = std::max<int64_t>(record.wholeNumber("elapsed_seconds").value_or(0), 0);
  return board;
}

RelaxRules::RelaxRules(app::AppContext& ctx, const RelaxBoard& board)
    : RelaxRules(ctx, board, "relax") {}

RelaxRules::RelaxRules(app::AppContext& ctx, const RelaxBoard& board, std::string scene)
    : ctx_(ctx), board_(board), scene_(std::move(scene)), score_(board.current_score) {}

void RelaxRules::addIndicators(BoardScreen&, engine::Group& bar, double x, double y) {
  addScoreText(bar, x + kScoreOffset, y);
}

void RelaxRules::addScoreText(engine::Group& bar, double x, double y) {
  scoreText_ = tinkerloom::newText(&bar, "", x, y, ctx_.layout.fonts.neucha, kClockTextSize);
  tinkerloom::setColor(*scoreText_, kClockColour.r, kClockColour.g, kClockColour.b);
  scoreText_->name = "score";
  showScore();
}

void RelaxRules::showScore() {
  if (scoreText_) scoreText_->setText(std::to_string(score_.score()));
}

void RelaxRules::pairMade(BoardScreen& screen) {
  score_.pair(screen.secondsOnBoard());
  showScore();
}

void RelaxRules::wrongPairMade(BoardScreen&) {
  score_.wrongPair();
  showScore();
}

nlohmann::json RelaxRules::nextBoardRecord(BoardScreen& screen) const {
  return {{"current_screen", engine::saturatingAdd<int64_t>(board_.current_screen, 1)},
          {"current_score", score_.score()},
          {"elapsed_seconds", gameSeconds(screen)}};
}

int64_t RelaxRules::gameSeconds(BoardScreen& screen) const {
  // A wall clock set back can make the board's seconds negative; counting them as 0 keeps the
  // total from shrinking.
  return engine::saturatingAdd(board_.elapsed_seconds,
                               std::max<int64_t>(screen.secondsOnBoard(), 0));
}

std::vector<std::string> RelaxRules::recordResult(BoardScreen&) {
  auto records = app::recordsOf(ctx_);
  if (!records) return {};
  // Both are offered: a game may beat one record and not the other.
  std::vector<std::string> beaten;
  if (records->recordIfBeaten(app::records::kRelaxScore, score_.score()))
    beaten.emplace_back("beaten_score");
  if (records->recordIfBeaten(app::records::kRelaxBoards, board_.current_screen - 1))
    beaten.emplace_back("beaten_boards");
  return beaten;
}

nlohmann::json RelaxRules::boardRecord() const {
  return {{"current_screen", board_.current_screen},
          {"current_score", board_.current_score},
          {"elapsed_seconds", board_.elapsed_seconds}};
}

void RelaxRules::restorePlayState(BoardScreen&, const nlohmann::json& state) {
  score_.restore(state);
  showScore();
}

bool RelaxRules::carriesProgress() const {
  return board_.current_screen > 1 || board_.current_score != 0;
}

void RelaxRules::gameLeft(BoardScreen& screen) {
  ctx_.services.settings->incrementSetting("played_games");
  recordResult(screen);
}

void RelaxRules::boardCleared(BoardScreen& screen) {
  screen.leave({scene_, nextBoardRecord(screen)});
}

ResultWindow RelaxRules::gameOverWindow(BoardScreen& screen, GameOverReason) {
  ResultWindow window;
  window.fields = {{"result", "game-over"}, {"mode", scene_}, {"score", score_.score()}};
  window.centerY = ctx_.layout.center_y;
  window.lines = {{ctx_.services.text("game_over"), 46}, {pointsLine(ctx_, score_.score()), 42}};
  window.buttons = {
      {"window-restart-button", ctx_.services.text("restart"), screen.leaving(restartExit())},
      {"window-menu-button", ctx_.services.text("menu"), screen.leaving({"menu"})}};
  window.mark = newRecordMark(ctx_, recordResult(screen));
  return window;
}

std::unique_ptr<ModeRules> makeRelaxRules(app::AppContext& ctx, const nlohmann::json& params) {
  return std::make_unique<RelaxRules>(ctx, RelaxBoard::from(params));
}

}  // namespace screens
