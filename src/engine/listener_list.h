// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listeners registered under an id and called in the order they were added.
// A listener may add or remove listeners, itself among them, while it runs:
// every walk goes over the list as it was when the walk began.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <typename Signature>
class ListenerList {
 public:
  using Listener = std::function<Signature>;

  // What a walk does with a listener removed after it began.
  enum class Removed { Skipped, StillCalled };

  // The id for remove(); never 0, so 0 can stand for "none" in a caller.
  int add(Listener listener) {
    const int id = nextId_++;
    entries_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
  }

  void remove(int id) {
    std::erase_if(entries_, [id](const Entry& entry) { return entry.first == id; });
  }

  bool empty() const { return entries_.empty(); }

  // Calls `call(listener)` for each listener present when the walk begins
  // until one returns true; true when one did. A listener added meanwhile
  // waits for the next walk.
  template <typename Call>
  bool walk(Call call, Removed removed = Removed::Skipped) const {
    const auto present = entries_;
    for (const auto& [id, listener] : present) {
      if (removed == Removed::Skipped && !contains(id)) continue;
      if (call(*listener)) return true;
    }
    return false;
  }

  // The first listener added and still present, or null.
  std::shared_ptr<Listener> first() const {
    return entries_.empty() ? nullptr : entries_.front().second;
  }

 private:
  // Shared, so that a walk over a copy of the list calls the very listener
  // objects, with whatever state they keep.
  using Entry = std::pair<int, std::shared_ptr<Listener>>;

  bool contains(int id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& entry) { return entry.first == id; });
  }

  int nextId_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace engine
