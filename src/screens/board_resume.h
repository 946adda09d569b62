// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board in play written down so that it can be built again exactly as it
// was: its 28 words in their places, which stones are gone, the wrong pairs
// and the hint of this board, its seconds and its clock, and what the mode
// keeps besides (the score). It travels in the parameter record under
// "resume", beside the record that builds the board itself.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "boards/board_generator.h"
#include "boards/tile.h"

namespace screens {

inline constexpr const char* kResumeField = "resume";

struct BoardResume {
  std::vector<boards::BoardEntry> words;  // in tile order, 1 to 28
  std::array<bool, boards::kBoardTiles> active{};
  int errors = 0;  // wrong pairs on this board, one not yet counted included
  bool hintUsed = false;
  std::vector<int> hinted;                         // tiles showing the hint colour
  int64_t seconds = 0;                             // of play on this board
  std::optional<int> timeLeft;                     // on the clock, when one runs
  nlohmann::json play = nlohmann::json::object();  // the mode's own

  nlohmann::json toJson() const;
  // The block under "resume" of `params`; nothing when it is missing or
  // cannot be a board in play (not 28 words, no stone left, a number out of
  // range), and the board is then drawn afresh.
  static std::optional<BoardResume> from(const nlohmann::json& params);
};

}  // namespace screens
