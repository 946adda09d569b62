// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board screen on a hand-built context: a manual-clock engine, a temporary
// settings store, a word store whose every board holds the same 28 words, a
// recorded scene change and interstitial, a settable wall clock and an audio
// fake that tests can finish tracks on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_sounds.h"
#include "boards/level_config.h"
#include "boards/support/board_context.h"
#include "engine/services.h"
#include "screens/board_screen.h"
#include "screens/scene_registration.h"
#include "support/recording_audio.h"
#include "support/scene_change.h"

namespace screens_test {

using screens::BoardSceneModule;
using screens::BoardScreen;
using screens::kPairFollowUpMs;
using screens::tileCentre;

// Fourteen categories of exactly two words each ("w<c>.1", "w<c>.2"), so
// every board shows all 28. With `bridge`, "w1.1" and "w2.1" also share the
// unnamed category 0: pairing them strands "w1.2" and "w2.2".
boards_test::WordRows exactBoardWords(bool bridge = false,
                                      const std::string& longWord = std::string());

// The first campaign level of the table that fits: tests name what they
// need of a level, not its number.
int levelWhere(const std::function<bool(const boards::level_config::Level&)>& fits);

using brind_test::RecordingAudio;

using brind_test::SceneChange;

class ScreenFixture {
 public:
  explicit ScreenFixture(const boards_test::WordRows& rows = exactBoardWords(),
                         const std::string& lang = "en");

  boards_test::BoardContext board;
  app::AppContext& ctx = board.ctx;
  engine::Engine& engine = board.engine;
  std::vector<SceneChange> changes;
  int interstitials = 0;
  int64_t wallClock = 1700000000;
  RecordingAudio audio;
  app::GameSounds sounds{&audio};

  // A screen for `params` (the campaign's unless useRules chose another mode), on the
  // stage; the previous one is discarded.
  BoardScreen& open(const nlohmann::json& params);
  // Later opens build the screens of another mode.
  void useRules(screens::RulesFactory rules);
  BoardScreen& screen() const { return *module_->current(); }

  // Tile numbers of the current board.
  int tileOf(const std::string& word) const;
  int partnerOf(int tile) const;   // the other tile drawn for its category
  int strangerOf(int tile) const;  // an active tile sharing no category with it
  std::vector<std::pair<int, int>> drawnPairs() const;  // every drawn pair still active

  // A tap at the tile's centre, handled in the next frame.
  void tap(int tile);
  void tapObject(const std::string& name);  // at the centre of a named object
  void pair(int first, int second) {
    tap(first);
    tap(second);
  }
  // Every pair still on the board, one after another, then their follow-ups.
  void clearBoard();

  engine::DisplayObject* find(const std::string& name) const;
  std::string textOf(const std::string& name) const;
  std::string wordColour(int tile) const;
  std::string look(int tile) const;
  int64_t playedGames() const;

 private:
  std::unique_ptr<BoardSceneModule> module_;
};

}  // namespace screens_test
