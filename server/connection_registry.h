// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which connections the server keeps open. Every connection counts against a
// cap in total and one per client address; a new connection past either cap
// displaces the connection that has waited longest for its next request (the
// oldest idle one), and is refused when every one it could displace is busy.
// A connection is idle from its opening until the first byte of a request
// arrives and again after each answer on a kept-alive connection.
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

class ConnectionRegistry {
 public:
  using Id = uint64_t;
  struct Caps {
    size_t total = 10000;
    size_t perAddress = 256;  // 0: no cap (behind a proxy every peer is the proxy)
  };

  explicit ConnectionRegistry(Caps caps) : caps_(caps) {}

  // Registers connection `id` from `address`, idle. Gives the connections to
  // close to make room for it (already forgotten here), or nothing when it is
  // refused and was not registered.
  std::optional<std::vector<Id>> admit(Id id, const std::string& address);
  void markBusy(Id id);
  void markIdle(Id id);
  void remove(Id id);

  size_t open() const { return entries_.size(); }
  size_t openFrom(const std::string& address) const;

 private:
  struct Entry {
    std::string address;
    std::optional<std::list<Id>::iterator> idleSlot;
  };
  // The oldest idle connection (of `address` when given) not in `excluded`.
  std::optional<Id> oldestIdle(const std::string* address, const std::vector<Id>& excluded) const;

  Caps caps_;
  std::unordered_map<Id, Entry> entries_;
  std::unordered_map<std::string, size_t> perAddress_;
  std::list<Id> idle_;  // the longest idle first
};

}  // namespace server
