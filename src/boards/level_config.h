// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The campaign: a fixed, ordered list of levels. Each level is a chain of
// boards to clear one after another under one clock for the whole chain and an
// allowance of wrong pairs that every board starts with afresh.
#include <cstddef>
#include <vector>

namespace boards::level_config {

struct Level {
  int screens = 1;  // boards to clear, 1..5
  int time = 0;     // seconds for the whole level; 0 = no clock
  int lives = 0;    // wrong pairs on one board that end the level; 0 = unlimited, else 1..5
};

class LevelTable {
 public:
  explicit LevelTable(std::vector<Level> levels) : levels_(std::move(levels)) {}
  // The number of levels; the last level is the one with this number.
  int size() const { return static_cast<int>(levels_.size()); }
  // Level `number`, counted from 1; std::out_of_range outside 1..size().
  const Level& operator[](int number) const;
  const std::vector<Level>& levels() const { return levels_; }

 private:
  std::vector<Level> levels_;
};

// The campaign's table (45 levels, three pages of the level choice).
const LevelTable& init();

}  // namespace boards::level_config
