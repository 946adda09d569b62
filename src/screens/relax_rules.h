// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The relax game, the scene "relax": boards without a clock and without
// lives, one after another, until a board runs out of pairs. Every pair
// scores by speed, every wrong pair costs a point, and the score travels from
// board to board in the parameter record.
//
// The speed scoring and the points line live here because every scoring mode
// (zen and the duels too) counts and words its points the same way.
//
// A game has no limit on its boards: each board is a fresh screen and only
// the record travels, so the hundredth board costs what the first did.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"
#include "screens/board_screen.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

// Points for a pair made `seconds` after the previous one (or after the
// board's screen was built): 3 up to 3 s, 2 for 4 or 5 s, 1 from 6 s on.
// A wall clock set back gives a negative gap, which counts as quick.
int score_multiplier(int64_t seconds);

// "You earned 21 points." / "Вы набрали 21 очко." — the ending follows the
// language's plural rule; a score of 0 or below reads `not_collected`.
std::string pointsLine(const app::AppContext& ctx, int64_t score);

// The running score as one board sees it, and the moment of its last pair in whole
// seconds since that board's screen was built.
class SpeedScore {
 public:
  explicit SpeedScore(int64_t score = 0) : score_(score) {}
  int64_t score() const { return score_; }
  // A pair at `secondsOnBoard`; returns the points it earned.
  int pair(int64_t secondsOnBoard);
  void wrongPair();
  // A kept board's score and the moment of its last pair, and putting them back.
  nlohmann::json toJson() const { return {{"score", score_}, {"last_pair", lastPair_}}; }
  void restore(const nlohmann::json& state);

 private:
  int64_t score_;
  int64_t lastPair_ = 0;
};

// What a relax board starts from; a missing or unusable field starts a new game.
struct RelaxBoard {
  int64_t current_screen = 1;
  int64_t current_score = 0;
  int64_t elapsed_seconds = 0;  // on the earlier boards of this game
  static RelaxBoard from(const nlohmann::json& params);
};

class RelaxRules : public ModeRules {
 public:
  RelaxRules(app::AppContext& ctx, const RelaxBoard& board);

  const RelaxBoard& board() const { return board_; }
  int64_t score() const { return score_.score(); }

  int clockSeconds() const override { return 0; }
  void addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) override;
  void pairMade(BoardScreen& screen) override;
  void wrongPairMade(BoardScreen& screen) override;
  void boardCleared(BoardScreen& screen) override;
  ResultWindow gameOverWindow(BoardScreen& screen, GameOverReason reason) override;
  Exit restartExit() const override { return {scene_}; }
  bool carriesProgress() const override;
  // A game left half-way ends there: its score and boards count as a finished game's.
  void gameLeft(BoardScreen& screen) override;
  std::string leavingNote() const override { return "score_kept"; }
  std::string scene() const override { return scene_; }
  nlohmann::json boardRecord() const override;
  nlohmann::json playState(const BoardScreen&) const override { return score_.toJson(); }
  void restorePlayState(BoardScreen&, const nlohmann::json& state) override;

 protected:
  RelaxRules(app::AppContext& ctx, const RelaxBoard& board, std::string scene);
  // The score in the bar, `x` units right of the indicator panel's centre.
  void addScoreText(engine::Group& bar, double x, double y);
  // The record of the next board of this game.
  virtual nlohmann::json nextBoardRecord(BoardScreen& screen) const;
  // Stores what the ended game beat; the records it beat, as the texts'
  // keys that name them (none when it beat nothing).
  virtual std::vector<std::string> recordResult(BoardScreen& screen);
  // Seconds of the whole game so far, this board included.
  int64_t gameSeconds(BoardScreen& screen) const;

  app::AppContext& ctx_;

 private:
  void showScore();

  RelaxBoard board_;
  std::string scene_;
  SpeedScore score_;
  std::shared_ptr<tinkerloom::Text> scoreText_;
};

std::unique_ptr<ModeRules> makeRelaxRules(app::AppContext& ctx, const nlohmann::json& params);

}  // namespace screens
