// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The campaign, the scene "game": a level is a chain of boards under one
// clock for the whole chain and an allowance of wrong pairs that every board
// starts with afresh; clearing its last board clears the level and raises the
// stored progress (never lowers it).
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"
#include "screens/board_screen.h"

namespace screens {

// What one board of a level starts from: the level record, then the
// parameter record where it says more.
struct CampaignBoard {
  int level = 1;
  int current_screen = 1;
  int screens = 1;              // boards of the level
  int time = 0;                 // seconds left when this board starts; 0 = no clock
  int livescount = 0;           // wrong pairs allowed on one board; 0 = no limit
  int64_t elapsed_seconds = 0;  // spent on the level's earlier boards
  int64_t level_errors = 0;     // wrong pairs made on the level's earlier boards
  int levelCount = 1;           // levels in the table; the last one has this number

  // `params` is null or an object with `level`, `current_screen`, `time_left`,
  // `livescount`, `elapsed_seconds` and `level_errors`; a level outside the table is clamped into
  // it.
  static CampaignBoard from(const nlohmann::json& params);
  bool isLastLevel() const { return level >= levelCount; }
  bool isLastBoard() const { return current_screen >= screens; }
};

class CampaignRules : public ModeRules {
 public:
  // Reads the verified stored progress.
  CampaignRules(app::AppContext& ctx, const CampaignBoard& board);

  const CampaignBoard& board() const { return board_; }
  int64_t verifiedProgress() const { return progress_; }

  int highestCategoryTier() const override { return boards::highestTierForLevel(board_.level); }
  int clockSeconds() const override { return board_.time; }
  // The first board of the first level, until the player has made a pair under the guide.
  bool showsGuide() const override { return board_.level == 1 && board_.current_screen == 1; }
  void addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) override;
  void wrongPairCounted(BoardScreen& screen) override;
  void boardCleared(BoardScreen& screen) override;
  ResultWindow gameOverWindow(BoardScreen& screen, GameOverReason reason) override;
  Exit restartExit() const override;
  bool carriesProgress() const override { return board_.current_screen > 1; }
  std::string scene() const override { return "game"; }
  nlohmann::json boardRecord() const override;

 private:
  void levelCleared(BoardScreen& screen);
  // Stores the level's time and wrong pairs where they beat its records.
  std::vector<std::string> recordLevel(int64_t seconds, int64_t errors);
  void showLives(int lives);

  app::AppContext& ctx_;
  CampaignBoard board_;
  int64_t progress_ = 0;
  std::shared_ptr<engine::Sprite> livesIcon_;
  std::shared_ptr<tinkerloom::Text> wrongPairsNote_;
};

std::unique_ptr<ModeRules> makeCampaignRules(app::AppContext& ctx, const nlohmann::json& params);

}  // namespace screens
