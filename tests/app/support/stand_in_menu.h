// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in "menu" scene for the tests that start the whole application
// without the menu area: the first background style and the game's title,
// and a start text that opens the campaign where the player left it.
#include "app/scene_manager.h"

namespace brind_test {

// Registers "menu".
void registerStandInMenu(app::SceneRegistry& registry);

}  // namespace brind_test
