// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every scene of the game in one registry: the board screens and the menu with
// its windows. The game binary and the soak benchmark build the same game.
#include "app/scene_manager.h"
#include "menu/notification_popup.h"

namespace game {

// The menu is registered before start-up builds the online services; the
// caller fills the slot in once they exist, and the notification popup reads
// it then.
app::SceneRegistry allScenes(const menu::OnlineServicesSlot& onlineServices);

}  // namespace game
