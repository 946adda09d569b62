#pragma once
// A stand-in "menu" scene until the main menu exists: the first background
// style and the game's title, so the intro has somewhere to go.
#include "app/scene_manager.h"

namespace app {

// Registers "menu"; a real menu registered afterwards replaces it.
void registerPlaceholderMenu(SceneRegistry& registry);

}  // namespace app
