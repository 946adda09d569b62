// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/clock_text.h"

#include <algorithm>

namespace widgets {

std::string clockText(int seconds) {
  const int left = std::max(seconds, 0);
  const int secs = left % 60;
  return std::to_string(left / 60) + (secs < 10 ? ":0" : ":") + std::to_string(secs);
}

}  // namespace widgets
