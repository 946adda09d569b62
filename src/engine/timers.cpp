// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/timers.h"

namespace engine {

namespace {
// Frame times are sums of 1000/60; a timer due "at" a frame must not slip to
// the next one by a rounding error.
constexpr double kDueTolerance = 1e-6;
}  // namespace

TimerHandle Timers::performWithDelay(double now, double delayMs, Callback callback,
                                     int iterations) {
  Entry entry;
  entry.delay = delayMs > 0 ? delayMs : 0;
  entry.due = now + entry.delay;
  entry.iterations = iterations > 0 ? iterations : 0;
  // A timer made by a firing callback waits for the next frame even when it
  // is due already.
  entry.lastPass = firing_ ? pass_ : 0;
  entry.callback = std::make_shared<Callback>(std::move(callback));
  uint64_t id = nextId_++;
  timers_.emplace(id, std::move(entry));
  return TimerHandle{id};
}

bool Timers::cancel(TimerHandle handle) {
  return timers_.erase(handle.id) > 0;
}

void Timers::cancelAll() {
  timers_.clear();
}

bool Timers::isPending(TimerHandle handle) const {
  return timers_.count(handle.id) > 0;
}

// The earliest due timer; ties go to the older one because the map is ordered
// by id and only a strictly earlier time replaces the candidate.
std::map<uint64_t, Timers::Entry>::iterator Timers::nextDue(double now) {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    const Entry& e = it->second;
    if (e.due > now + kDueTolerance) continue;
    // A zero-delay repeating timer fires once per frame, not endlessly.
    if (e.lastPass == pass_ && (e.fired == 0 || e.delay <= 0)) continue;
    if (best == timers_.end() || e.due < best->second.due) best = it;
  }
  return best;
}

void Timers::fire(std::map<uint64_t, Entry>::iterator it, double now) {
  Entry& e = it->second;
  TimerEvent event{++e.fired, now};
  e.lastPass = pass_;
  // Held here too: the callback may cancel its own timer.
  std::shared_ptr<Callback> callback = e.callback;
  if (e.iterations != 0 && e.fired >= e.iterations) {
    timers_.erase(it);
  } else {
    e.due += e.delay;
  }
  auto run = [&] { (*callback)(event); };
  if (guard_) {
    guard_(run);
  } else {
    run();
  }
}

void Timers::fireDue(double now) {
  ++pass_;
  firing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{firing_};
  for (auto it = nextDue(now); it != timers_.end(); it = nextDue(now)) fire(it, now);
}

std::optional<double> Timers::nextDueTime() const {
  std::optional<double> earliest;
  for (const auto& [id, e] : timers_) {
    if (!earliest || e.due < *earliest) earliest = e.due;
  }
  return earliest;
}

void Timers::shift(double pausedMs) {
  for (auto& [id, e] : timers_) e.due += pausedMs;
}

}  // namespace engine
