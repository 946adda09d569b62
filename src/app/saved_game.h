// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board a player quit in the middle of, kept in the settings store so
// that the next start offers to continue it: the scene and the parameter
// record that build that very board again (its words, what is left of it,
// the clock, the score, the lives and the level chain travel in the record).
//
// The row is written like the progress: through the store, which keeps a
// write the disk refuses and makes it again, and with an integrity hash, so a
// hand-edited board (more time, a better score) reads as none.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_context.h"

namespace app {

inline constexpr const char* kSavedGameKey = "saved_board";

struct SavedGame {
  std::string scene;
  nlohmann::json params;  // an object
  bool operator==(const SavedGame&) const = default;
};

// Keeps `game` in place of any board kept before.
void storeSavedGame(const AppContext& ctx, const SavedGame& game);
// Nothing is kept any more.
void forgetSavedGame(const AppContext& ctx);
// The kept board when its hash verifies and it names a scene, else nothing.
std::optional<SavedGame> readSavedGame(const AppContext& ctx);

}  // namespace app
