// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names keys arrive under, from the window's keyboard, the driver or a test:
// what the SDL backend calls a key (its name in lower case without spaces, with
// "enter", "escape" and "back" for the keys that have several), and the wheel's
// two notch keys.
#include <string_view>

namespace engine {

// True when a keyboard (or the wheel) can produce a key of this name.
bool isKeyName(std::string_view name);

}  // namespace engine
