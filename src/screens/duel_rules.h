// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two duels for two players sharing one device. One scene serves three
// screens, chosen by the record's `status`: the hand-over screen, a board and
// the duel result. Player 1's boards are recorded as they are shown and travel
// in every record of the duel; player 2 replays them with the tiles in other
// places, then goes on with fresh boards. Both players score by speed, and the
// higher score wins.
//
// The duel until the first mistake ends a turn 500 ms after its first wrong
// pair; the duel against the clock gives each turn 180 seconds of board time,
// carried from board to board, and lets wrong pairs go free.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "boards/board_generator.h"
#include "engine/display.h"
#include "screens/board_screen.h"
#include "screens/relax_rules.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

inline constexpr int kDuelTurnSeconds = 180;
// Player 1's boards beyond this many are played but not recorded, so the
// record that travels from screen to screen stays small however long a turn
// lasts; player 2 plays fresh boards there, as past the end of any list.
inline constexpr size_t kMaxRecordedBoards = 100;

enum class DuelStatus { HandOver = 1, Board = 2, Result = 3 };

// What one screen of a duel starts from. A missing record is a new duel:
// player 1's hand-over screen, no boards, both scores 0.
struct DuelRecord {
  DuelStatus status = DuelStatus::HandOver;
  int player = 1;
  int64_t current_screen = 1;
  int64_t current_score = 0;
  int64_t player1_score = 0;
  int64_t player2_score = 0;
  nlohmann::json generated_words = nlohmann::json::array();  // one board of 28 per entry
  std::optional<int> time_left;  // seconds left in the turn; the clock duel's only

  static DuelRecord from(const nlohmann::json& params);
};

// What sets one duel apart from the other.
struct DuelKind {
  std::string scene;      // "versusmistake" or "versustime"
  std::string headerKey;  // the hand-over screen's header
  bool timed = false;     // a clock per turn instead of the first wrong pair
};

class DuelRules : public ModeRules {
 public:
  DuelRules(app::AppContext& ctx, DuelKind kind, DuelRecord record);

  const DuelKind& kind() const { return kind_; }
  const DuelRecord& record() const { return record_; }
  int64_t score() const { return score_.score(); }

  bool hasBoard() const override { return record_.status == DuelStatus::Board; }
  void addScreenContent(BoardScreen& screen) override;
  std::vector<boards::BoardEntry> boardWords(BoardScreen& screen,
                                             std::vector<boards::BoardEntry> generated) override;
  int clockSeconds() const override;
  void addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) override;
  void pairMade(BoardScreen& screen) override;
  void wrongPairMade(BoardScreen& screen) override;
  void wrongPairCounted(BoardScreen& screen) override;
  void boardCleared(BoardScreen& screen) override;
  ResultWindow gameOverWindow(BoardScreen& screen, GameOverReason reason) override;
  // A new duel at player 1's hand-over screen; both scores are dropped.
  Exit restartExit() const override { return direct(nlohmann::json::object()); }
  // A later board of the turn, player 2's turn, or points carried.
  bool carriesProgress() const override {
    return record_.current_screen > 1 || record_.player == 2 || record_.current_score != 0;
  }

  std::string scene() const override { return kind_.scene; }
  // The board as it started, with player 1's boards up to this one listed.
  nlohmann::json boardRecord() const override;
  nlohmann::json playState(const BoardScreen&) const override { return score_.toJson(); }
  void restorePlayState(BoardScreen&, const nlohmann::json& state) override;

  // The records this screen hands on.
  nlohmann::json startRecord() const;                  // hand-over -> first board
  nlohmann::json nextBoardRecord(int timeLeft) const;  // a board cleared
  nlohmann::json afterTurnRecord() const;              // the end-of-turn window

 private:
  Exit direct(nlohmann::json params) const;
  std::function<void()> clickThen(BoardScreen& screen, Exit exit) const;
  std::vector<boards::BoardEntry> replayed(const nlohmann::json& board) const;
  void showScore();
  void endTurnOnClearedBoard(BoardScreen& screen);
  // The result screen of a duel: one more duel played, and a draw when it was.
  void countFinishedDuel();

  app::AppContext& ctx_;
  DuelKind kind_;
  DuelRecord record_;
  SpeedScore score_;
  std::shared_ptr<tinkerloom::Text> scoreText_;
  bool wrongPairPending_ = false;  // made on this board, its reset not yet run
};

}  // namespace screens
