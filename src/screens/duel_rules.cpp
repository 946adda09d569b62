// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/duel_rules.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "app/player_records.h"
#include "boards/game_sounds.h"
#include "boards/sprite_sheets.h"
#include "engine/saturating.h"
#include "screens/duel_screens.h"
#include "screens/parameter_record.h"
#include "widgets/modal_backdrop.h"

namespace screens {

namespace {

namespace sheets = boards::sheets;

constexpr double kPointsIconOffset = 25;  // from the indicator panel's centre
constexpr double kScoreOffset = 75;

}  // namespace

DuelRecord DuelRecord::from(const nlohmann::json& params) {
  const ParameterRecord fields(params);
  DuelRecord record;
  // An unknown status or player cannot continue a duel; it starts at a
  // hand-over screen, where nothing can go wrong.
  const auto status = fields.wholeNumber("status").value_or(1);
  if (status >= 1 && status <= 3) record.status = static_cast<DuelStatus>(status);
  if (fields.wholeNumber("player").value_or(1) == 2) record.player = 2;
  record.current_screen = std::max<int64_t>(fields.wholeNumber("current_screen").value_or(1), 1);
  record.current_score = fields.wholeNumber("current_score").value_or(0);
  record.player1_score = fields.wholeNumber("player1_score").value_or(0);
  record.player2_score = fields.wholeNumber("player2_score").value_or(0);
  if (const auto* words = fields.array("generated_words")) record.generated_words = *words;
  // A carried time is at least a second (below that the turn was over).
  if (const auto seconds = fields.smallNumber("time_left"); seconds && *seconds >= 1) {
    record.time_left = *seconds;
  }
  return record;
}

DuelRules::DuelRules(app::AppContext& ctx, DuelKind kind, DuelRecord record)
    : ctx_(ctx),
      kind_(std::move(kind)),
      record_(std::move(record)),
      score_(record_.current_score) {}

Exit DuelRules::direct(nlohmann::json params) const {
  return {kind_.scene, std::move(params), false, false};
}

std::function<void()> DuelRules::clickThen(BoardScreen& screen, Exit exit) const {
  return [&ctx = ctx_, flag = screen.soundFlag(), leave = screen.leaving(std::move(exit))] {
    boards::sound_click(ctx, flag);
    leave();
  };
}

// ---- The screens without a board

void DuelRules::addScreenContent(BoardScreen& screen) {
  const Exit menu{"menu"};
  if (record_.status == DuelStatus::Result) {
    countFinishedDuel();
    showResultWindow(ctx_, screen.guiLayer(),
                     duelResultWindow(ctx_, record_.player1_score, record_.player2_score,
                                      clickThen(screen, restartExit()), clickThen(screen, menu)));
    return;
  }
  showResultWindow(
      ctx_, screen.guiLayer(),
      handOverWindow(ctx_, kind_.headerKey, record_.player, record_.player1_score,
                     clickThen(screen, direct(startRecord())), clickThen(screen, menu)));
}

void DuelRules::countFinishedDuel() {
  auto records = app::recordsOf(ctx_);
  if (!records) return;
  records->count(app::records::duelGamesKey(kind_.scene));
  if (record_.player1_score == record_.player2_score) {
    records->count(app::records::duelDrawsKey(kind_.scene));
  }
}

nlohmann::json DuelRules::startRecord() const {
  // No time_left: every turn starts with its full time, however long the
  // hand-over screen was shown.
  return {{"status", static_cast<int>(DuelStatus::Board)},
          {"player", record_.player},
          {"generated_words", record_.generated_words},
          {"player1_score", record_.player1_score}};
}

// ---- A board

std::vector<boards::BoardEntry> DuelRules::boardWords(BoardScreen&,
                                                      std::vector<boards::BoardEntry> generated) {
  auto& list = record_.generated_words;
  const auto k = static_cast<size_t>(record_.current_screen - 1);
  if (record_.player == 1) {
    if (list.size() == k && list.size() < kMaxRecordedBoards) {
      list.push_back(boards::boardToJson(generated));
    }
    return generated;
  }
  // Player 2's board k holds player 1's words in other places; the board was
  // drawn all the same so that the board history moves on.
  if (k < list.size()) {
    auto words = replayed(list[k]);
    if (words.size() == static_cast<size_t>(boards::kBoardWords)) return words;
  }
  return generated;
}

std::vector<boards::BoardEntry> DuelRules::replayed(const nlohmann::json& board) const {
  const auto entries = boards::boardFromJson(board);
  if (entries.size() != static_cast<size_t>(boards::kBoardWords)) return {};
  auto container = tinkerloom::newGroup();
  const auto carriers = boards::addCarriers(*container, entries, ctx_.layout.fonts.neucha);
  boards::shuffleBoard(*container, carriers, boards::pickFrom(ctx_.services.engine->random()));
  return boards::readCarriers(*container);
}

int DuelRules::clockSeconds() const {
  if (!kind_.timed || !hasBoard()) return 0;
  return record_.time_left.value_or(kDuelTurnSeconds);
}

void DuelRules::addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) {
  // Whose turn it is, beside the bar: the device goes from hand to hand.
  setBarNote(*screen.addBarNote(BarSide::Left, "turn-player"), playerName(ctx_, record_.player));
  const auto& icons = sheets::icons();
  auto icon = engine::newSprite(&bar, icons.open(ctx_.layout.graphicsX2),
                                {sheets::frameSequence(icons, "scores", "scores")});
  icon->x = x + kPointsIconOffset;
  icon->y = y;
  icon->name = "points-icon";
  scoreText_ =
      tinkerloom::newText(&bar, "", x + kScoreOffset, y, ctx_.layout.fonts.neucha, kClockTextSize);
  tinkerloom::setColor(*scoreText_, kClockColour.r, kClockColour.g, kClockColour.b);
  scoreText_->name = "score";
  showScore();
}

void DuelRules::showScore() {
  if (scoreText_) scoreText_->setText(std::to_string(score_.score()));
}

void DuelRules::pairMade(BoardScreen& screen) {
  score_.pair(screen.secondsOnBoard());
  showScore();
}

void DuelRules::wrongPairMade(BoardScreen&) {
  if (!kind_.timed) wrongPairPending_ = true;
}

void DuelRules::wrongPairCounted(BoardScreen& screen) {
  if (!kind_.timed) screen.showGameover(GameOverReason::TooManyErrors);
}

void DuelRules::boardCleared(BoardScreen& screen) {
  if (wrongPairPending_) {
    endTurnOnClearedBoard(screen);
    return;
  }
  const int timeLeft = screen.timeLeft();
  screen.cancelClock();
  screen.leave(direct(nextBoardRecord(timeLeft)));
}

nlohmann::json DuelRules::boardRecord() const {
  nlohmann::json record = {
      {"status", static_cast<int>(DuelStatus::Board)}, {"player", record_.player},
      {"current_screen", record_.current_screen},      {"current_score", record_.current_score},
      {"player1_score", record_.player1_score},        {"player2_score", record_.player2_score},
      {"generated_words", record_.generated_words}};
  if (kind_.timed && record_.time_left) record["time_left"] = *record_.time_left;
  return record;
}

void DuelRules::restorePlayState(BoardScreen&, const nlohmann::json& state) {
  score_.restore(state);
  showScore();
}

nlohmann::json DuelRules::nextBoardRecord(int timeLeft) const {
  nlohmann::json record = {
      {"status", static_cast<int>(DuelStatus::Board)},
      {"player", record_.player},
      {"current_screen", engine::saturatingAdd<int64_t>(record_.current_screen, 1)},
      {"current_score", score_.score()},
      {"player1_score", record_.player1_score},
      {"generated_words", record_.generated_words}};
  if (kind_.timed) record["time_left"] = timeLeft;
  return record;
}

// ---- The end of a turn

// The last pairs can empty the board before the reset of an earlier wrong
// pair runs; the wrong pair came first, so the turn ends all the same. The
// board still counts as cleared, and the end of the turn counts too.
void DuelRules::endTurnOnClearedBoard(BoardScreen& screen) {
  screen.cancelClock();
  ctx_.services.settings->incrementSetting("played_games");
  widgets::addOverlay(ctx_, screen.topLayer());
  auto window = gameOverWindow(screen, GameOverReason::TooManyErrors);
  window.fields["reason"] = static_cast<int>(GameOverReason::TooManyErrors);
  showResultWindow(ctx_, screen.topLayer(), window);
}

nlohmann::json DuelRules::afterTurnRecord() const {
  if (record_.player == 1) {
    return {{"status", static_cast<int>(DuelStatus::HandOver)},
            {"player", 2},
            {"generated_words", record_.generated_words},
            {"player1_score", score_.score()}};
  }
  // The boards are of no use once both players have played them.
  return {{"status", static_cast<int>(DuelStatus::Result)},
          {"player", 2},
          {"player1_score", record_.player1_score},
          {"player2_score", score_.score()}};
}

ResultWindow DuelRules::gameOverWindow(BoardScreen& screen, GameOverReason) {
  auto window = endOfTurnWindow(ctx_, record_.player, score_.score(),
                                clickThen(screen, direct(afterTurnRecord())));
  window.fields["mode"] = kind_.scene;
  return window;
}

}  // namespace screens
