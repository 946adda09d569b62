// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/input_utilities.h"

#include <cmath>

#include "tinkerloom/display_extensions.h"

namespace tinkerloom {

std::string swipeDirection(double dx, double dy) {
  const bool vertical = std::fabs(dy) > std::fabs(dx);
  const double big = vertical ? dy : dx;
  const double small = vertical ? dx : dy;
  // The test for 0 guards the division. (120, 100) gives 1.2 and is diagonal; (200, 100) gives 2
  // and falls through to the straight cases.
  if (small != 0 && std::fabs(big) / std::fabs(small) < 1.5) {
    if (dx > 0 && dy < 0) return "topRight";
    if (dx > 0 && dy > 0) return "bottomRight";
    if (dx < 0 && dy < 0) return "topLeft";
    return "bottomLeft";
  }
  if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? "right" : "left";
  if (std::fabs(dx) < std::fabs(dy) && dy < 0) return "top";
  // A move of (0, 0) ends here too.
  return "bottom";
}

SwipeTracker::~SwipeTracker() {
  swipeDisable();
  if (waiting_) engine_.cancelTimer(delivery_);
}

void SwipeTracker::swipeEnable(Handler handler, std::optional<double> sensitivity) {
  if (sensitivity) sensitivity_ = *sensitivity;
  // Without this the old observerId_ would be overwritten and its observer could no longer be
  // removed.
  swipeDisable();
  handler_ = std::move(handler);
  observerId_ = engine_.addTouchObserver([this](const engine::TouchEvent& event) { track(event); });
}

void SwipeTracker::swipeDisable() {
  if (observerId_ == 0) return;
  engine_.removeTouchObserver(observerId_);
  observerId_ = 0;
}

// The tracker only watches: the touch still goes to whatever it hits.
void SwipeTracker::track(const engine::TouchEvent& event) {
  using Phase = engine::TouchEvent::Phase;
  if (event.phase == Phase::Began) {
    startX_ = event.x;
    startY_ = event.y;
  } else if (event.phase == Phase::Ended) {
    Swipe swipe;
    swipe.deltaX = event.x - startX_;
    swipe.deltaY = event.y - startY_;
    swipe.direction = swipeDirection(swipe.deltaX, swipe.deltaY);
    // The next touch without a beginning of its own is measured from (0, 0).
    startX_ = startY_ = 0;
    // (120, -90) sums to 210 and passes the default; a sum equal to the sensitivity does not.
    if (!waiting_ && std::fabs(swipe.deltaX) + std::fabs(swipe.deltaY) > sensitivity_) {
      deliverLater(std::move(swipe));
    }
  }
}

void SwipeTracker::deliverLater(Swipe swipe) {
  waiting_ = true;
  delivery_ = engine_.performWithDelay(kDeliveryDelayMs,
                                       [this, swipe = std::move(swipe)](const engine::TimerEvent&) {
                                         // Cleared first, so a swipe that ends while the handler
                                         // runs is not dropped. handler_ is read at this moment,
                                         // so enabling again in the meantime redirects the waiting
                                         // swipe.
                                         waiting_ = false;
                                         if (handler_) handler_(swipe);
                                       });
}

std::pair<double, double> emulateScreen(engine::Engine& engine, double width, double height,
                                        const std::shared_ptr<engine::Group>& group) {
  const engine::ContentArea& content = engine.content();
  // 800 by 600 on content of 1024 by 768 scales by 768 / 600 = 1.28, which gives a window of 1024
  // by 768.
  const double scale = height < width ? height / content.height : width / content.width;
  const double windowWidth = width * scale;
  const double windowHeight = height * scale;
  auto window = engine::newContainer(&engine.stage(), windowWidth, windowHeight);
  window->x = content.width / 2;
  window->y = content.height / 2;
  // A container's children are placed from its centre.
  auto holder = tinkerloom::newGroup(window.get());
  holder->x = -windowWidth / 2;
  holder->y = -windowHeight / 2;
  holder->insert(group);
  return {windowWidth, windowHeight};
}

}  // namespace tinkerloom
