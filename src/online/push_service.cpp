#include "online/push_service.h"

#include <algorithm>
#include <memory>

namespace online {

void PushService::registerForPushNotifications(bool /*useFcm*/) {
  ++registrations_;
}

int PushService::addListener(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

void PushService::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void PushService::deliver(const NotificationEvent& event) {
  // A copy, so that a listener removing itself (or another) does not disturb
  // the walk; a listener removed earlier in this walk is skipped.
  const auto present = listeners_;
  for (const auto& [id, listener] : present) {
    const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                        [id = id](const auto& entry) { return entry.first == id; });
    if (stillThere) (*listener)(event);
  }
}

}  // namespace online
