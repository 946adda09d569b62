// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The push-notification service as the game sees it: the device's token, the
// registration for remote notifications and the stream of notification events.
//
// Desktops have no push-notification service of their own, so this is a
// stand-in: it never talks to a server. Its token is the one it was given
// (the environment variable BRIND_PUSH_TOKEN at start-up, or a test's), and
// none otherwise; a registration only counts the request; a notification event
// reaches the listeners only when someone delivers one (a test, or a later
// platform layer that receives real ones).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/listener_list.h"

namespace online {

struct NotificationEvent {
  std::string type;  // "remoteRegistration", "remote", "local", ...
};

class PushService {
 public:
  using Listener = std::function<void(const NotificationEvent&)>;

  explicit PushService(std::optional<std::string> token = std::nullopt)
      : token_(std::move(token)) {}

  // The device's token, when the platform has issued one.
  const std::optional<std::string>& deviceToken() const { return token_; }
  void setDeviceToken(std::optional<std::string> token) { token_ = std::move(token); }

  // Asks the platform to register for remote notifications (through Firebase
  // Cloud Messaging when `useFcm`). The stand-in only counts the requests.
  void registerForPushNotifications(bool useFcm);
  int registrations() const { return registrations_; }

  // Listeners stay until removed; one may remove itself while it is called.
  int addListener(Listener listener);
  void removeListener(int id);
  // Hands an event to every listener present when it arrives.
  void deliver(const NotificationEvent& event);

 private:
  std::optional<std::string> token_;
  int registrations_ = 0;
  engine::ListenerList<void(const NotificationEvent&)> listeners_;
};

}  // namespace online
