// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tweens: any numeric property of a display object from its current value to a
// target over a time, after a delay, along a named easing curve.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display.h"

namespace engine {

// Easing curves by name: linear, inQuad, outQuad, inOutQuad, outInQuad,
// inCubic, outCubic, inOutCubic, inQuart, outQuart, inOutQuart, outInQuart
// and more. Every curve maps 0 to 0 and 1 to 1.
using Easing = double (*)(double t);
Easing easingByName(std::string_view name);  // unknown names give linear
double ease(std::string_view name, double t);
std::vector<std::string_view> easingNames();  // every name easingByName knows

struct TweenHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

struct TweenOptions {
  double time = 500;  // ms
  double delay = 0;   // ms
  std::string easing = "linear";
  std::function<void(DisplayObject&)> onStart;     // when the delay has passed
  std::function<void(DisplayObject&)> onComplete;  // after the last value was written
  std::string tag;
};

using TweenTargets = std::vector<std::pair<std::string, double>>;

class Transitions {
 public:
  using Guard = std::function<void(const std::function<void()>&)>;
  void setGuard(Guard guard) { guard_ = std::move(guard); }

  // Starts at engine time `now`. Start values are read when the delay ends.
  // Unknown property names are ignored. A tween on an object that is removed
  // (or destroyed) stops silently, without its completion.
  TweenHandle to(double now, const ObjectPtr& object, TweenTargets targets,
                 TweenOptions options = {});
  bool cancel(TweenHandle handle);
  void cancelTag(std::string_view tag);
  void cancelObject(const DisplayObject* object);
  void cancelAll();
  bool isRunning(TweenHandle handle) const;
  size_t runningCount() const { return tweens_.size(); }

  // Writes every running tween's values for engine time `now`; completions
  // run after all values of this step are written.
  void step(double now);
  void shift(double pausedMs);

 private:
  struct Tween {
    uint64_t id = 0;
    std::weak_ptr<DisplayObject> object;
    TweenTargets targets;
    std::vector<double> from;
    bool started = false;
    double startTime = 0;
    TweenOptions options;
  };
  std::vector<Tween>::iterator find(uint64_t id);
  void guard(const std::function<void()>& fn);
  void begin(Tween& tween, DisplayObject& object);
  bool write(Tween& tween, DisplayObject& object, double now);

  Guard guard_;
  uint64_t nextId_ = 1;
  std::vector<Tween> tweens_;
};

}  // namespace engine
