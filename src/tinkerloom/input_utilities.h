// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Swipe gestures recognised anywhere on the screen, a scene shown inside a
// clipped window, and handlers that do nothing for callers that must pass one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine.h"

namespace tinkerloom {

struct Swipe {
  std::string direction;          // "left", "right", "top", "bottom", "topLeft", ...
  double deltaX = 0, deltaY = 0;  // from where the touch began; y grows downwards
};

// The direction of a move by (dx, dy): diagonal when the smaller component is
// not 0 and the larger is less than 1.5 times it, otherwise straight.
std::string swipeDirection(double dx, double dy);

// Watches every touch of the screen, whatever object it hits (a swipe that
// starts on a button is measured from where it really began), and reports a
// swipe longer than the sensitivity (|dx| + |dy|) 50 ms after the finger is
// lifted. One swipe is reported at a time: one that ends while another waits
// to be delivered is dropped. The sensitivity is one for the whole library.
class SwipeTracker {
 public:
  static constexpr double kDefaultSensitivity = 200;
  static constexpr double kDeliveryDelayMs = 50;
  using Handler = std::function<void(const Swipe&)>;

  explicit SwipeTracker(engine::Engine& engine) : engine_(engine) {}
  ~SwipeTracker();
  SwipeTracker(const SwipeTracker&) = delete;
  SwipeTracker& operator=(const SwipeTracker&) = delete;

  // A given sensitivity stays for this and every later enable, of any
  // tracker. Enabling again replaces the handler and the registration.
  void swipeEnable(Handler handler, std::optional<double> sensitivity = std::nullopt);
  // Stops watching touches; a swipe already waiting is still delivered.
  void swipeDisable();

  static double sensitivity() { return sensitivity_; }
  // Back to the default of 200, for tests that set their own.
  static void resetSensitivityForTesting() { sensitivity_ = kDefaultSensitivity; }

 private:
  void track(const engine::TouchEvent& event);
  void deliverLater(Swipe swipe);

  engine::Engine& engine_;
  Handler handler_;
  static inline double sensitivity_ = kDefaultSensitivity;
  int observerId_ = 0;  // 0: not registered
  double startX_ = 0, startY_ = 0;
  bool waiting_ = false;
  engine::TimerHandle delivery_{};
};

// Shows `group` inside a clipping window centred on the stage, scaled to the
// screen by width (or by height when the window is wider than it is high);
// the group's origin sits at the window's top-left corner and the group itself
// keeps its scale. Returns the window's width and height.
std::pair<double, double> emulateScreen(engine::Engine& engine, double width, double height,
                                        const std::shared_ptr<engine::Group>& group);

}  // namespace tinkerloom
