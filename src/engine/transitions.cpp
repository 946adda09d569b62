// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transitions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kPi = std::numbers::pi;
// Frame times are sums of 1000/60; a tween that ends "at" a frame ends there.
constexpr double kTimeTolerance = 1e-6;

double linear(double t) {
  return t;
}

double inQuad(double t) {
  return t * t;
}
double outQuad(double t) {
  return t * (2 - t);
}
double inCubic(double t) {
  return t * t * t;
}
double outCubic(double t) {
  return 1 + std::pow(t - 1, 3);
}
double inQuart(double t) {
  return std::pow(t, 4);
}
double outQuart(double t) {
  return 1 - std::pow(t - 1, 4);
}
double inQuint(double t) {
  return std::pow(t, 5);
}
double outQuint(double t) {
  return 1 + std::pow(t - 1, 5);
}
// The end is pinned because the cosine of a rounded pi / 2 is not exactly 0.
double inSine(double t) {
  return t >= 1 ? 1 : 1 - std::cos(t * kPi / 2);
}
double outSine(double t) {
  return t >= 1 ? 1 : std::sin(t * kPi / 2);
}
// At 0 the formula gives 2^-10, about 0.001, so the start is pinned to 0.
double inExpo(double t) {
  return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
}
double outExpo(double t) {
  return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
}
// The max keeps rounding from handing sqrt a negative number, which would give NaN.
double inCirc(double t) {
  return 1 - std::sqrt(std::max(0.0, 1 - t * t));
}
double outCirc(double t) {
  return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1)));
}
// Sets how far the back curves overshoot: inBack(0.5) is 0.25 * (1.35079 - 1.70158), about -0.088,
// so a property first moves away from its target.
constexpr double kBack = 1.70158;
double inBack(double t) {
  return t * t * ((kBack + 1) * t - kBack);
}
double outBack(double t) {
  if (t <= 0) return 0;  // the formula leaves a rounding error here
  double u = t - 1;
  return u * u * ((kBack + 1) * u + kBack) + 1;
}
// Four parabolas that meet at 1. As n is d * d, the first reaches 1 at t = 1 / d; the second dips
// to 0.75 at 1.5 / d and is back at 0.25 + 0.75 = 1 by 2 / d.
double outBounce(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}
double inBounce(double t) {
  return 1 - outBounce(1 - t);
}
// A sine wave with a period of 0.3 under a growing exponential; both ends are pinned because the
// exponential is not 0 at the start.
double inElastic(double t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1.075) * 2 * kPi / 0.3);
}
double outElastic(double t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return std::pow(2, -10 * t) * std::sin((t - 0.075) * 2 * kPi / 0.3) + 1;
}

// The first half runs `first` at double speed, the second half `second`.
template <Easing first, Easing second>
double halves(double t) {
  // Halving each result makes the parts meet at 0.5: with inQuad first, t = 0.25 gives inQuad(0.5)
  // / 2 = 0.125.
  return t < 0.5 ? first(2 * t) / 2 : 0.5 + second(2 * t - 1) / 2;
}

struct NamedEasing {
  std::string_view name;
  Easing curve;
};

constexpr NamedEasing kEasings[] = {
    {"linear", linear},
    {"inQuad", inQuad},
    {"outQuad", outQuad},
    {"inOutQuad", halves<inQuad, outQuad>},
    {"outInQuad", halves<outQuad, inQuad>},
    {"inCubic", inCubic},
    {"outCubic", outCubic},
    {"inOutCubic", halves<inCubic, outCubic>},
    {"outInCubic", halves<outCubic, inCubic>},
    {"inQuart", inQuart},
    {"outQuart", outQuart},
    {"inOutQuart", halves<inQuart, outQuart>},
    {"outInQuart", halves<outQuart, inQuart>},
    {"inQuint", inQuint},
    {"outQuint", outQuint},
    {"inOutQuint", halves<inQuint, outQuint>},
    {"outInQuint", halves<outQuint, inQuint>},
    {"inSine", inSine},
    {"outSine", outSine},
    {"inOutSine", halves<inSine, outSine>},
    {"outInSine", halves<outSine, inSine>},
    {"inExpo", inExpo},
    {"outExpo", outExpo},
    {"inOutExpo", halves<inExpo, outExpo>},
    {"outInExpo", halves<outExpo, inExpo>},
    {"inCirc", inCirc},
    {"outCirc", outCirc},
    {"inOutCirc", halves<inCirc, outCirc>},
    {"outInCirc", halves<outCirc, inCirc>},
    {"inBack", inBack},
    {"outBack", outBack},
    {"inOutBack", halves<inBack, outBack>},
    {"outInBack", halves<outBack, inBack>},
    {"inElastic", inElastic},
    {"outElastic", outElastic},
    {"inOutElastic", halves<inElastic, outElastic>},
    {"outInElastic", halves<outElastic, inElastic>},
    {"inBounce", inBounce},
    {"outBounce", outBounce},
    {"inOutBounce", halves<inBounce, outBounce>},
    {"outInBounce", halves<outBounce, inBounce>},
};

}  // namespace

// Accepts names with or without the prefix, so "easing.outQuad" finds outQuad. Matching is
// case-sensitive, and an unknown name falls back to linear instead of failing.
Easing easingByName(std::string_view name) {
  if (name.starts_with("easing.")) name.remove_prefix(7);
  for (const auto& e : kEasings) {
    if (e.name == name) return e.curve;
  }
  return linear;
}

std::vector<std::string_view> easingNames() {
  std::vector<std::string_view> names;
  for (const auto& e : kEasings) names.push_back(e.name);
  return names;
}

// Only the input is clamped; back and elastic curves can still return values outside 0 to 1.
double ease(std::string_view name, double t) {
  return easingByName(name)(std::clamp(t, 0.0, 1.0));
}

// A null or removed object queues nothing and yields a default handle. No property is read or
// written until step() runs.
TweenHandle Transitions::to(double now, const ObjectPtr& object, TweenTargets targets,
                            TweenOptions options) {
  if (!object || object->isRemoved()) return {};
  Tween tween;
  tween.id = nextId_++;
  tween.object = object;
  tween.targets = std::move(targets);
  // Must be computed before options is moved from; a negative delay counts as none.
  tween.startTime = now + std::max(0.0, options.delay);
  tween.options = std::move(options);
  tweens_.push_back(std::move(tween));
  return TweenHandle{tweens_.back().id};
}

std::vector<Transitions::Tween>::iterator Transitions::find(uint64_t id) {
  // Tweens are appended with growing ids, so the list stays sorted.
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                             [](const Tween& t, uint64_t wanted) { return t.id < wanted; });
  return it != tweens_.end() && it->id == id ? it : tweens_.end();
}

// Properties stay at their current values and onComplete is not called. Returns false for a tween
// that has already finished, as step() erases those.
bool Transitions::cancel(TweenHandle handle) {
  auto it = find(handle.id);
  if (it == tweens_.end()) return false;
  tweens_.erase(it);
  return true;
}

void Transitions::cancelTag(std::string_view tag) {
  std::erase_if(tweens_, [&](const Tween& t) { return t.options.tag == tag; });
}

void Transitions::cancelObject(const DisplayObject* object) {
  std::erase_if(tweens_, [&](const Tween& t) { return t.object.lock().get() == object; });
}

void Transitions::cancelAll() {
  tweens_.clear();
}

// Also true while a tween is still waiting out its delay.
bool Transitions::isRunning(TweenHandle handle) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.id == handle.id; });
}

void Transitions::guard(const std::function<void()>& fn) {
  if (guard_) {
    guard_(fn);
  } else {
    fn();
  }
}

// Start values are read when the delay ends; names the object does not have
// are dropped then.
void Transitions::begin(Tween& tween, DisplayObject& object) {
  // Keeps from and targets index for index, which write() relies on. With no known names left, the
  // tween still runs its time and completes.
  tween.started = true;
  TweenTargets known;
  for (auto& [name, target] : tween.targets) {
    if (double* value = object.numericProperty(name)) {
      tween.from.push_back(*value);
      known.emplace_back(name, target);
    }
  }
  tween.targets = std::move(known);
}

// Returns true when the tween has reached its end.
bool Transitions::write(Tween& tween, DisplayObject& object, double now) {
  double elapsed = now - tween.startTime;
  // A time of 0 is done on the first step, so the division below is not reached with it.
  bool done = elapsed + kTimeTolerance >= tween.options.time;
  double t = done ? 1 : std::max(0.0, elapsed / tween.options.time);
  double eased = done ? 1 : easingByName(tween.options.easing)(t);
  for (size_t i = 0; i < tween.targets.size(); ++i) {
    const auto& [name, target] = tween.targets[i];
    double* value = object.numericProperty(name);
    // With a start of 100, a time of 200 and now at 150, t is 0.25; outQuad makes that 0.4375, so
    // a move from 0 to 80 stands at 35.
    if (!value) continue;
    // The last step writes the target itself, not a sum that may round.
    *value = done ? target : tween.from[i] + (target - tween.from[i]) * eased;
    object.propertyChanged(name);
  }
  return done;
}

void Transitions::step(double now) {
  // Tweens added by an onStart during this pass are not in the list, so they first advance on the
  // next step.
  std::vector<uint64_t> ids;
  ids.reserve(tweens_.size());
  for (const auto& t : tweens_) ids.push_back(t.id);

  // Completions wait until the loop is over, so they see the values of every tween stepped in it.
  // Holding an ObjectPtr keeps the object alive until its callback has run.
  std::vector<std::pair<ObjectPtr, std::function<void(DisplayObject&)>>> completions;
  for (uint64_t id : ids) {
    auto it = find(id);
    if (it == tweens_.end()) continue;  // cancelled by a callback of this step
    ObjectPtr object = it->object.lock();
    if (!object || object->isRemoved()) {
      tweens_.erase(it);
      continue;
    }
    if (now + kTimeTolerance < it->startTime) continue;
    if (!it->started) {
      begin(*it, *object);
      if (it->options.onStart) {
        // Copied because the callback may cancel its own tween, which would destroy the function
        // while it runs.
        auto onStart = it->options.onStart;
        guard([&] { onStart(*object); });
        // The callback may have added or erased tweens, which invalidates the iterator.
        it = find(id);
        if (it == tweens_.end() || object->isRemoved()) continue;
      }
    }
    if (write(*it, *object, now)) {
      if (it->options.onComplete) completions.emplace_back(object, it->options.onComplete);
      tweens_.erase(it);
    }
  }
  for (auto& [object, onComplete] : completions) {
    if (object->isRemoved()) continue;  // removed by an earlier completion
    // Captured by name: clang 14 cannot capture a structured binding.
    guard([&onComplete = onComplete, &object = object] { onComplete(*object); });
  }
}

// Moving the start times by the length of a pause makes tweens and pending delays resume where
// they stopped: a start of 1000 becomes 1500 after a pause of 500.
void Transitions::shift(double pausedMs) {
  for (auto& t : tweens_) t.startTime += pausedMs;
}

}  // namespace engine
