// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Below this speed (units per ms) a glide has come to rest.
constexpr double kRestSpeed = 0.01;
}  // namespace

std::shared_ptr<ScrollView> ScrollView::create(Engine& engine, Group* parent,
                                               ScrollViewOptions options) {
  std::shared_ptr<ScrollView> scroll(new ScrollView(engine, std::move(options)));
  if (parent) parent->insert(scroll->view_);
  // The view holds this listener and the ScrollView holds the view. A shared pointer here would
  // close a circle and neither would be freed.
  std::weak_ptr<ScrollView> weak = scroll;
  scroll->view_->addTouchListener([weak](TouchEvent& event) {
    auto self = weak.lock();
    return self ? self->onTouch(event) : false;
  });
  return scroll;
}

ScrollView::ScrollView(Engine& engine, ScrollViewOptions options)
    : engine_(engine), options_(std::move(options)) {
  view_ = std::make_shared<Container>(options_.width, options_.height);
  view_->anchorX = 0;
  view_->anchorY = 0;
  view_->x = options_.left;
  view_->y = options_.top;
  view_->name = "scroll-view";
  content_ = newGroup(view_.get());
  content_->name = "scroll-content";
}

ScrollView::~ScrollView() {
  // The glide listener holds a plain this pointer, so it has to be removed before the object goes.
  stopMotion();
  if (dragging_) engine_.setFocus(nullptr, touchId_);
}

void ScrollView::takeFocus(const TouchEvent& event) {
  engine_.setFocus(view_.get(), event.id);
  beginDrag(event);
  // Catches up with the way the finger has already gone: a touch begun at 100 and now at 130 moves
  // the content by 30 at once.
  dragTo(event);
}

bool ScrollView::onTouch(TouchEvent& event) {
  switch (event.phase) {
    case TouchEvent::Phase::Began:
      engine_.setFocus(view_.get(), event.id);
      beginDrag(event);
      break;
    case TouchEvent::Phase::Moved:
      if (dragging_ && event.id == touchId_) dragTo(event);
      break;
    case TouchEvent::Phase::Ended:
    case TouchEvent::Phase::Cancelled:
      if (dragging_ && event.id == touchId_) release(event);
      break;
    case TouchEvent::Phase::Completed:
      break;
  }
  return true;
}

void ScrollView::beginDrag(const TouchEvent& event) {
  stopMotion();
  dragging_ = true;
  touchId_ = event.id;
  // The drag counts from where the finger first came down, so the content
  // stays under the finger even when a child handed the touch over late.
  dragStartX_ = event.xStart;
  contentStartX_ = content_->x;
  lastX_ = event.xStart;
  lastTime_ = engine_.now();
  velocity_ = 0;
  notify(ScrollEvent::Phase::Began);
}

void ScrollView::dragTo(const TouchEvent& event) {
  const double elapsed = engine_.now() - lastTime_;
  // Several events at the same clock reading keep the previous speed instead of dividing by zero.
  // A move of 12 units in 16 ms gives 0.75.
  if (elapsed > 0) velocity_ = (event.x - lastX_) / elapsed;
  lastX_ = event.x;
  lastTime_ = engine_.now();
  content_->x = contentStartX_ + (event.x - dragStartX_);
  notify(ScrollEvent::Phase::Moved);
}

void ScrollView::release(const TouchEvent& event) {
  content_->x = contentStartX_ + (event.x - dragStartX_);
  dragging_ = false;
  engine_.setFocus(nullptr, event.id);
  startGlide();
  // The listener may scroll somewhere itself, which ends the glide.
  notify(ScrollEvent::Phase::Ended);
}

void ScrollView::startGlide() {
  glideLastTime_ = engine_.now();
  glideListener_ = engine_.addEnterFrameListener([this](double now) { glideStep(now); });
}

// Friction acts per frame, not per millisecond. At speed 0.75 and friction 0.2, a 16 ms frame
// moves the content 12 units and leaves speed 0.6; it rests after 20 frames. Content dragged past
// an end is clamped back on the first step.
void ScrollView::glideStep(double now) {
  const double elapsed = now - glideLastTime_;
  glideLastTime_ = now;
  content_->x = std::clamp(content_->x + velocity_ * elapsed, minX(), 0.0);
  velocity_ *= 1 - std::clamp(options_.friction, 0.0, 1.0);
  const bool atEdge = content_->x <= minX() || content_->x >= 0;
  if (std::abs(velocity_) < kRestSpeed || atEdge) stopMotion();
}

void ScrollView::scrollToPosition(double x, double timeMs) {
  // A glide left running would overwrite the new position on the next frame. The target x itself
  // is not clamped.
  stopMotion();
  if (timeMs <= 0) {
    content_->x = x;
    return;
  }
  TweenOptions tween;
  tween.time = timeMs;
  tween.easing = "outQuad";
  scrollTween_ = engine_.to(content_, {{"x", x}}, tween);
}

void ScrollView::stopMotion() {
  if (glideListener_ != 0) engine_.removeEnterFrameListener(glideListener_);
  glideListener_ = 0;
  velocity_ = 0;
  if (scrollTween_) engine_.transitions().cancel(scrollTween_);
  scrollTween_ = {};
}

// The leftmost position a glide may reach: a width of 300 and content of 1000 give -700. Content
// narrower than the view gives 0, which keeps the clamp's lower bound from passing its upper one.
double ScrollView::minX() const {
  return std::min(0.0, options_.width - options_.scrollWidth);
}

void ScrollView::notify(ScrollEvent::Phase phase) {
  if (options_.listener) options_.listener(ScrollEvent{phase, content_->x});
}

}  // namespace engine
