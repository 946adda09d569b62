// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A horizontally scrolling view: a clipping container of a fixed size holding
// a content group that the finger drags sideways. Objects inside that want
// their own taps hand a touch over with takeFocus once it turns into a drag.
// After a release the content glides on and slows down by the friction each
// frame, unless the listener scrolls it somewhere itself.
#include <functional>
#include <memory>

#include "engine/display.h"
#include "engine/engine.h"

namespace engine {

struct ScrollEvent {
  enum class Phase { Began, Moved, Ended };
  Phase phase = Phase::Began;
  double contentX = 0;  // the content's horizontal position at the event
};

struct ScrollViewOptions {
  double left = 0, top = 0;  // the view's top-left corner in its parent
  double width = 0, height = 0;
  double scrollWidth = 0, scrollHeight = 0;  // the content's extent
  // Share of the glide speed lost each frame after a release, 0..1.
  double friction = 0.2;
  std::function<void(const ScrollEvent&)> listener;
};

class ScrollView {
 public:
  static std::shared_ptr<ScrollView> create(Engine& engine, Group* parent,
                                            ScrollViewOptions options);
  ~ScrollView();
  ScrollView(const ScrollView&) = delete;
  ScrollView& operator=(const ScrollView&) = delete;

  // The clipping container (what goes into the parent) and the moving content.
  const std::shared_ptr<Container>& view() const { return view_; }
  Group& content() const { return *content_; }
  void insert(const ObjectPtr& object) { content_->insert(object); }

  // Hands the touch of `event` to the view: it drags from where the touch
  // began, and every later phase of that touch goes to the view alone.
  void takeFocus(const TouchEvent& event);

  // The content's position: 0 shows its left edge, -width its second screen.
  double contentX() const { return content_->x; }
  // Slides the content to `x` over `timeMs` (0: at once); stops any glide.
  void scrollToPosition(double x, double timeMs);
  bool isDragging() const { return dragging_; }

  const ScrollViewOptions& options() const { return options_; }

 private:
  ScrollView(Engine& engine, ScrollViewOptions options);
  bool onTouch(TouchEvent& event);
  void beginDrag(const TouchEvent& event);
  void dragTo(const TouchEvent& event);
  void release(const TouchEvent& event);
  void startGlide();
  void stopMotion();
  void glideStep(double now);
  double minX() const;
  void notify(ScrollEvent::Phase phase);

  Engine& engine_;
  ScrollViewOptions options_;
  std::shared_ptr<Container> view_;
  std::shared_ptr<Group> content_;
  bool dragging_ = false;
  int touchId_ = 0;
  double dragStartX_ = 0, contentStartX_ = 0;
  double lastX_ = 0, lastTime_ = 0, velocity_ = 0;  // velocity in units per ms
  double glideLastTime_ = 0;
  int glideListener_ = 0;
  TweenHandle scrollTween_;
};

}  // namespace engine
