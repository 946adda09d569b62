// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/ad_networks.h"

#include <utility>

namespace online {

void DesktopAdKit::start(const std::string& appKey, bool testMode, AdEventHandler handler) {
  requests_.push_back({"start", appKey});
  started_ = true;
  testMode_ = testMode;
  handler_ = std::move(handler);
}

bool DesktopAdKit::isReady(const std::string& type) {
  requests_.push_back({"isReady", type});
  const auto it = ready_.find(type);
  return it != ready_.end() && it->second;
}

void DesktopAdKit::show(const std::string& type) {
  requests_.push_back({"show", type});
  // Cleared before the handler runs, so a handler asking isReady gets false.
  ready_[type] = false;
  if (handler_) handler_({"shown", type});
}

void DesktopAdKit::load(const std::string& type) {
  requests_.push_back({"load", type});
  ready_[type] = true;
  if (handler_) handler_({"loaded", type});
}

}  // namespace online
