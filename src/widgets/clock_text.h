// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a clock reads: the board screens' clock and the best times of the records.
#include <string>

namespace widgets {

// Shown before the first tick of a board and for the whole of a game without a clock.
inline constexpr const char* kNoClockText = "∞";

// Whole minutes, a colon and the seconds padded to two digits: 65 s read
// "1:05", 600 s "10:00", 5 s "0:05" (an unpadded "1:5" would read as 1:50).
// Negative values read as 0:00.
std::string clockText(int seconds);

}  // namespace widgets
