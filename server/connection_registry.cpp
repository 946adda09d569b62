// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/connection_registry.h"

#include <algorithm>

namespace server {

std::optional<ConnectionRegistry::Id> ConnectionRegistry::oldestIdle(
    const std::string* address, const std::vector<Id>& excluded) const {
  for (const Id id : idle_) {
    if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) continue;
    if (address && entries_.at(id).address != *address) continue;
    return id;
  }
  return std::nullopt;
}

std::optional<std::vector<ConnectionRegistry::Id>> ConnectionRegistry::admit(
    Id id, const std::string& address) {
  std::vector<Id> displaced;
  if (caps_.perAddress > 0 && openFrom(address) >= caps_.perAddress) {
    const auto victim = oldestIdle(&address, displaced);
    if (!victim) return std::nullopt;
    displaced.push_back(*victim);
  }
  if (caps_.total > 0 && entries_.size() - displaced.size() >= caps_.total) {
    const auto victim = oldestIdle(nullptr, displaced);
    if (!victim) return std::nullopt;
    displaced.push_back(*victim);
  }
  for (const Id victim : displaced) remove(victim);
  entries_.emplace(id, Entry{address, std::nullopt});
  ++perAddress_[address];
  markIdle(id);
  return displaced;
}

void ConnectionRegistry::markBusy(Id id) {
  const auto entry = entries_.find(id);
  if (entry == entries_.end() || !entry->second.idleSlot) return;
  idle_.erase(*entry->second.idleSlot);
  entry->second.idleSlot.reset();
}

void ConnectionRegistry::markIdle(Id id) {
  const auto entry = entries_.find(id);
  if (entry == entries_.end() || entry->second.idleSlot) return;
  entry->second.idleSlot = idle_.insert(idle_.end(), id);
}

void ConnectionRegistry::remove(Id id) {
  const auto entry = entries_.find(id);
  if (entry == entries_.end()) return;
  markBusy(id);
  const auto count = perAddress_.find(entry->second.address);
  if (--count->second == 0) perAddress_.erase(count);
  entries_.erase(entry);
}

size_t ConnectionRegistry::openFrom(const std::string& address) const {
  const auto count = perAddress_.find(address);
  return count == perAddress_.end() ? 0 : count->second;
}

}  // namespace server
