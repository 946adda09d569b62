// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/level_config.h"

#include <stdexcept>
#include <string>

namespace boards::level_config {

const Level& LevelTable::operator[](int number) const {
  if (number < 1 || number > size()) {
    throw std::out_of_range("no level " + std::to_string(number));
  }
  return levels_[static_cast<size_t>(number - 1)];
}

const LevelTable& init() {
  // Page one plays without pressure and then shows the clock at about four minutes a board;
  // page two chains two to four boards at three minutes a board and takes lives away; page
  // three chains up to five boards, tightening to 80 s a board with a single life.
  static const LevelTable table({
      // screens, time, lives
      {1, 0, 0},    // 1
      {1, 0, 0},    // 2
      {1, 0, 5},    // 3
      {1, 0, 4},    // 4
      {2, 0, 5},    // 5
      {1, 300, 0},  // 6
      {1, 270, 5},  // 7
      {2, 0, 4},    // 8
      {1, 240, 5},  // 9
      {2, 540, 5},  // 10
      {1, 210, 4},  // 11
      {2, 480, 4},  // 12
      {1, 180, 4},  // 13
      {2, 420, 4},  // 14
      {3, 660, 5},  // 15
      {2, 400, 4},  // 16
      {1, 150, 3},  // 17
      {2, 380, 3},  // 18
      {3, 600, 4},  // 19
      {2, 360, 3},  // 20
      {1, 120, 3},  // 21
      {3, 540, 3},  // 22
      {2, 320, 3},  // 23
      {3, 510, 3},  // 24
      {4, 720, 3},  // 25
      {2, 300, 2},  // 26
      {3, 480, 2},  // 27
      {4, 680, 3},  // 28
      {3, 450, 2},  // 29
      {4, 640, 2},  // 30
      {4, 600, 2},  // 31
      {3, 390, 2},  // 32
      {5, 750, 3},  // 33
      {4, 560, 2},  // 34
      {3, 360, 1},  // 35
      {5, 700, 2},  // 36
      {4, 520, 2},  // 37
      {5, 650, 2},  // 38
      {4, 480, 1},  // 39
      {5, 600, 2},  // 40
      {4, 440, 1},  // 41
      {5, 550, 1},  // 42
      {5, 500, 1},  // 43
      {5, 450, 1},  // 44
      {5, 400, 1},  // 45
  });
  return table;
}

}  // namespace boards::level_config
