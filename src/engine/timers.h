// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One-shot and repeating timers on the engine clock. Timers due in the same
// frame fire in the order of their due times (ties: the order they were made).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace engine {

struct TimerEvent {
  int count = 1;    // how many times this timer has fired, this time included
  double time = 0;  // engine time of the firing, ms
};

struct TimerHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TimerHandle&) const = default;
};

class Timers {
 public:
  using Callback = std::function<void(const TimerEvent&)>;
  // Errors escaping a callback are handed to this guard (the engine's
  // unhandled-error path); without one they propagate.
  using Guard = std::function<void(const std::function<void()>&)>;

  void setGuard(Guard guard) { guard_ = std::move(guard); }

  // Fires `callback` `delayMs` after `now`, `iterations` times (0 = forever),
  // each `delayMs` after the last.
  TimerHandle performWithDelay(double now, double delayMs, Callback callback, int iterations = 1);
  // true when the timer was pending; cancelling a fired or unknown one is harmless.
  bool cancel(TimerHandle handle);
  void cancelAll();
  bool isPending(TimerHandle handle) const;
  size_t pendingCount() const { return timers_.size(); }
  // The earliest due time of a pending timer; nothing when none is pending.
  std::optional<double> nextDueTime() const;

  // Runs every timer due at or before `now`, in due-time order; a repeating
  // timer that becomes due again within the same call fires again.
  void fireDue(double now);
  // While paused, engine time does not pass for timers (the app is suspended).
  // Shifting by `pausedMs` keeps every remaining delay as it was.
  void shift(double pausedMs);

 private:
  struct Entry {
    double due = 0;
    double delay = 0;
    int iterations = 1;
    int fired = 0;
    uint64_t lastPass = 0;               // the fireDue call that made or last fired it
    std::shared_ptr<Callback> callback;  // shared: it may cancel itself while running
  };
  std::map<uint64_t, Entry>::iterator nextDue(double now);
  void fire(std::map<uint64_t, Entry>::iterator it, double now);

  Guard guard_;
  uint64_t nextId_ = 1;
  uint64_t pass_ = 0;    // counts fireDue calls
  bool firing_ = false;  // inside fireDue
  std::map<uint64_t, Entry> timers_;
};

}  // namespace engine
