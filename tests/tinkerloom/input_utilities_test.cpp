// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/input_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::TouchEvent;
using tinkerloom::Swipe;
using tinkerloom::SwipeTracker;

TEST(SwipeDirection, DiagonalBelowOneAndAHalfElseStraight) {
  struct Case {
    double dx, dy;
    const char* direction;
  };
  // The longer side is divided by the shorter one: 150/100 = 1.5 is already straight, 149/100 =
  // 1.49 is still diagonal. Positive dy points down. No movement at all falls through to "bottom".
  const Case cases[] = {
      {300, 20, "right"},        {-300, 20, "left"},        {20, -300, "top"},
      {20, 300, "bottom"},       {200, 160, "bottomRight"}, {200, -160, "topRight"},
      {-200, -160, "topLeft"},   {-200, 160, "bottomLeft"}, {150, 100, "right"},  // exactly 1.5
      {149, 100, "bottomRight"}, {0, -250, "top"},          {0, 250, "bottom"},
      {250, 0, "right"},         {200, 200, "bottomRight"}, {0, 0, "bottom"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tinkerloom::swipeDirection(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
  }
}

class SwipeTrackerTest : public ::testing::Test {
 protected:
  // The sensitivity is shared state, so a value given in one test would otherwise decide which
  // swipes count in the next one.
  void SetUp() override { SwipeTracker::resetSensitivityForTesting(); }
  void TearDown() override { SwipeTracker::resetSensitivityForTesting(); }
  void enable(std::optional<double> sensitivity = std::nullopt) {
    tracker_.swipeEnable(
        [this](const Swipe& s) {
          // The engine time is stored with the swipe so that a test can measure the delay between
          // lift and delivery.
          swipes_.push_back({s, engine_.now()});
        },
        sensitivity);
  }
  // A finger put down and lifted in one frame; returns when it was lifted.
  double swipe(double x0, double y0, double x1, double y1) {
    engine_.injectTouch(TouchEvent::Phase::Began, x0, y0);
    engine_.injectTouch(TouchEvent::Phase::Moved, (x0 + x1) / 2, (y0 + y1) / 2);
    engine_.injectTouch(TouchEvent::Phase::Ended, x1, y1);
    // The injected touches are handled by this frame, so the time returned below is the moment the
    // tracker saw the lift.
    engine_.runFrame();
    return engine_.now();
  }

  struct Delivered {
    Swipe swipe;
    double at;
  };
  // The engine must be declared before the tracker: the tracker is built from it, and members are
  // destroyed in reverse order, so the tracker goes first.
  engine::Engine engine_;
  SwipeTracker tracker_{engine_};
  std::vector<Delivered> swipes_;
};

TEST_F(SwipeTrackerTest, ReportsALongSwipeFiftyMillisecondsAfterTheLift) {
  enable();
  const double lifted = swipe(100, 100, 400, 120);
  engine_.advance(30);
  EXPECT_TRUE(swipes_.empty());
  // Together with the 30 ms above this makes 70 ms, past the 50 ms wait. Delivery happens on a
  // frame, so it may come up to one frame late, which the upper bound below allows.
  engine_.advance(40);
  ASSERT_EQ(swipes_.size(), 1u);
  EXPECT_EQ(swipes_[0].swipe.direction, "right");
  EXPECT_EQ(swipes_[0].swipe.deltaX, 300);
  EXPECT_EQ(swipes_[0].swipe.deltaY, 20);
  EXPECT_GE(swipes_[0].at - lifted, 50);
  EXPECT_LT(swipes_[0].at - lifted, 50 + engine::Engine::kFrameMs);

  swipe(100, 100, 300, 260);
  engine_.advance(100);
  ASSERT_EQ(swipes_.size(), 2u);
  EXPECT_EQ(swipes_[1].swipe.direction, "bottomRight");
}

// The path is the horizontal plus the vertical travel, not the straight distance: 100 + 100 = 200
// is not more than the default of 200, but 101 + 100 = 201 is.
TEST_F(SwipeTrackerTest, PathMustExceedTheSensitivity) {
  enable();
  swipe(100, 100, 250, 100);  // 150 in all
  swipe(100, 100, 200, 200);  // exactly 200
  engine_.advance(200);
  EXPECT_TRUE(swipes_.empty());
  swipe(100, 100, 201, 200);
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 1u);
}

TEST_F(SwipeTrackerTest, GivenSensitivityStaysForLaterEnables) {
  enable(100);
  swipe(100, 100, 250, 100);
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 1u);
  enable();  // no sensitivity: the 100 stays
  EXPECT_EQ(tracker_.sensitivity(), 100);
  swipe(100, 100, 250, 100);
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 2u);
}

TEST_F(SwipeTrackerTest, TheSensitivityIsOneForEveryTracker) {
  SwipeTracker other(engine_);
  other.swipeEnable([](const Swipe&) {}, 100);
  // Disabling stops the deliveries but leaves the shared sensitivity at 100.
  other.swipeDisable();
  enable();  // this tracker was never given one
  EXPECT_EQ(tracker_.sensitivity(), 100);
  swipe(100, 100, 250, 100);  // 150 in all
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 1u);
}

// A swipe is measured from where the finger came down, whatever it came down on.
TEST_F(SwipeTrackerTest, ASwipeStartingOnAnObjectIsMeasuredFromItsRealStart) {
  const struct {
    const char* what;
    bool consumes;
    bool takesFocus;
  } cases[] = {
      {"a button that takes every phase", true, false},
      {"a button that keeps the touch to itself", true, true},
      {"a picture that lets the touch through", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    swipes_.clear();
    auto button = engine::newRect(&engine_.stage(), 150, 150, 100, 100);
    int buttonPhases = 0;
    button->addTouchListener([&, c, raw = button.get()](TouchEvent& event) {
      ++buttonPhases;
      // Focus sends the later phases of this touch to the button even when the finger has left it.
      if (c.takesFocus && event.phase == TouchEvent::Phase::Began) engine_.setFocus(raw, event.id);
      return c.consumes;
    });
    enable();
    swipe(150, 150, 450, 170);
    engine_.advance(100);
    ASSERT_EQ(swipes_.size(), 1u);
    EXPECT_EQ(swipes_[0].swipe.deltaX, 300);
    EXPECT_EQ(swipes_[0].swipe.deltaY, 20);
    EXPECT_EQ(swipes_[0].swipe.direction, "right");
    // The finger comes down on the button, but its next points, (300, 160) and (450, 170), lie
    // outside. Without focus only the first phase is certain to reach the button; with focus all
    // three do.
    EXPECT_GE(buttonPhases, c.takesFocus ? 3 : 1) << "the object still gets its touch";
    // The focus must be released and the button removed, or they would affect the touches of the
    // next case.
    engine_.setFocus(nullptr);
    button->removeSelf();
  }
}

// A waiting swipe is neither replaced nor followed by the second one. Once it has been delivered,
// new swipes are taken again.
TEST_F(SwipeTrackerTest, ASwipeEndingWhileAnotherWaitsIsDropped) {
  enable();
  swipe(100, 100, 400, 100);
  swipe(400, 400, 100, 400);
  engine_.advance(100);
  ASSERT_EQ(swipes_.size(), 1u);
  EXPECT_EQ(swipes_[0].swipe.direction, "right");
  swipe(400, 400, 100, 400);
  engine_.advance(100);
  ASSERT_EQ(swipes_.size(), 2u);
  EXPECT_EQ(swipes_[1].swipe.direction, "left");
}

TEST_F(SwipeTrackerTest, AnEndWithoutABeginningIsMeasuredFromTheOrigin) {
  enable();
  // The finished swipe shows that its start is forgotten: if (100, 100) were kept, the lone end
  // below would measure 50 and 200 instead of 150 and 300.
  swipe(100, 100, 400, 100);
  engine_.advance(100);
  engine_.injectTouch(TouchEvent::Phase::Ended, 150, 300);
  engine_.runFrame();
  engine_.advance(100);
  ASSERT_EQ(swipes_.size(), 2u);
  EXPECT_EQ(swipes_[1].swipe.deltaX, 150);
  EXPECT_EQ(swipes_[1].swipe.deltaY, 300);
  EXPECT_EQ(swipes_[1].swipe.direction, "bottom");
}

TEST_F(SwipeTrackerTest, EnablingAgainRegistersOnceAndDisableStopsIt) {
  enable();
  enable();
  swipe(100, 100, 400, 100);
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 1u);
  tracker_.swipeDisable();
  swipe(100, 100, 400, 100);
  engine_.advance(100);
  EXPECT_EQ(swipes_.size(), 1u);
}

// The tracker only watches: an application-wide listener after it still gets the touch.
TEST_F(SwipeTrackerTest, TouchesAreNotConsumed) {
  enable();
  int seen = 0;
  engine_.addRuntimeTouchListener([&](TouchEvent&) { return ++seen, false; });
  swipe(100, 100, 400, 100);
  EXPECT_EQ(seen, 3);
}

// The tracker dies while its swipe is still waiting, so the first advance checks that the pending
// delivery is dropped. The second swipe checks that its touch listener is gone too.
TEST_F(SwipeTrackerTest, ADestroyedTrackerDeliversNothing) {
  int delivered = 0;
  {
    SwipeTracker shortLived(engine_);
    shortLived.swipeEnable([&](const Swipe&) { ++delivered; });
    swipe(100, 100, 400, 100);
  }
  engine_.advance(100);
  swipe(100, 100, 400, 100);
  engine_.advance(100);
  EXPECT_EQ(delivered, 0);
}

TEST(EmulateScreen, GroupOriginAtTheTopLeftOfACentredClippedWindow) {
  struct Case {
    double width, height;
    double windowWidth, windowHeight;
  };
  engine::Engine probe;
  const double contentW = probe.content().width, contentH = probe.content().height;
  // The window is the given size times one scale, either height / content height or width /
  // content width. For 300 × 600 the scale is 300 / contentW, which gives the expected 300 · 300 /
  // contentW by 600 · 300 / contentW.
  const Case cases[] = {
      {contentW / 2, contentH / 2, contentW / 4, contentH / 4},  // wider: scaled by height
      {300, 600, 300 * 300 / contentW, 600 * 300 / contentW},    // taller: scaled by width
      {400, 400, 400 * 400 / contentW, 400 * 400 / contentW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // A fresh engine for each case keeps the stage empty, so the window is its only child.
    engine::Engine engine;
    auto group = engine::newGroup(nullptr);
    auto [w, h] = tinkerloom::emulateScreen(engine, c.width, c.height, group);
    EXPECT_DOUBLE_EQ(w, c.windowWidth);
    EXPECT_DOUBLE_EQ(h, c.windowHeight);
    ASSERT_EQ(engine.stage().numChildren(), 1u);
    auto* window = engine.stage().child(0);
    EXPECT_EQ(window->kind(), engine::Kind::Container);
    auto bounds = window->contentBounds();
    EXPECT_DOUBLE_EQ(bounds.xMin, (contentW - w) / 2);
    EXPECT_DOUBLE_EQ(bounds.yMin, (contentH - h) / 2);
    EXPECT_DOUBLE_EQ(bounds.xMax, (contentW + w) / 2);
    auto [ox, oy] = group->localToContent(0, 0);
    EXPECT_DOUBLE_EQ(ox, bounds.xMin);
    EXPECT_DOUBLE_EQ(oy, bounds.yMin);
    // The window clips the group but does not shrink it, and one more object sits between the two.
    EXPECT_EQ(group->xScale, 1);
    EXPECT_EQ(group->parent()->parent(), window);
  }
}

}  // namespace
