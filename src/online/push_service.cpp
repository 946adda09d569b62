// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/push_service.h"

#include <utility>

namespace online {

void PushService::registerForPushNotifications(bool /*useFcm*/) {
  ++registrations_;
}

int PushService::addListener(Listener listener) {
  return listeners_.add(std::move(listener));
}

void PushService::removeListener(int id) {
  listeners_.remove(id);
}

void PushService::deliver(const NotificationEvent& event) {
  listeners_.walk([&](const Listener& listener) {
    listener(event);
    return false;
  });
}

}  // namespace online
