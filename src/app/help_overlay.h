// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help overlay (F1): every key binding in the player's language on a dark
// panel over whatever is shown. It takes every touch; a tap anywhere, F1 or
// Escape closes it.
#include <memory>

#include "engine/display.h"

namespace app {

struct AppContext;

// Puts the overlay on top of the stage and returns it ("help-overlay").
std::shared_ptr<engine::Group> showHelpOverlay(AppContext& ctx);

}  // namespace app
