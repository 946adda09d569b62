// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question whether the game may send push notifications, asked on iOS
// from the main menu once a game has been played. Either answer (SURE or the
// close button) is stored, and the question never comes back on this device.
// SURE registers the device for remote notifications and sends the push token
// to the gateway at the first notification event that follows.
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "engine/display.h"
#include "online/online_services.h"
#include "online/push_service.h"

namespace menu {

class MenuScene;

// What the popup needs of the online services. `push` is null when no
// push-notification service is loaded; the token upload needs nothing from
// the popup or the scene, so it may run long after both have gone.
struct NotificationServices {
  online::PushService* push = nullptr;
  std::function<void()> updatePushToken;
};

// The settings key that holds the answer.
inline constexpr const char* kNotificationsAnswered = "allow_notifications_request";

// Shows the popup above the current scene when it is due (iOS and no answer
// stored) and returns its group; otherwise shows nothing and returns null.
std::shared_ptr<engine::Group> allowNotifications(app::AppContext& ctx,
                                                  NotificationServices services);

// The online services of the launch, filled in once they exist: the menu is
// registered before start-up builds them. The slot does not keep them alive:
// they go with the start-up hooks, before the engine their timers run on.
using OnlineServicesSlot = std::shared_ptr<std::weak_ptr<online::OnlineServices>>;

// The menu's hook; it reads the slot each time the popup is offered.
std::function<void(MenuScene&)> notificationHook(OnlineServicesSlot slot);

}  // namespace menu
