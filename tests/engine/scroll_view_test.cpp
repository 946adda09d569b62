// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {
namespace {

using Phase = TouchEvent::Phase;

// A 400 × 200 view at (50, 100) over content three views wide, with a child
// box at content (100, 100) that hands its touch over after a move of 5.
class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScrollViewOptions options;
    options.left = 50;
    options.top = 100;
    options.width = 400;
    options.height = 200;
    // With 400 visible, 1200 leaves 800 to scroll, so the last screen is at contentX -800. The
    // height equals the view's, which leaves no room to scroll vertically.
    options.scrollWidth = 1200;
    options.scrollHeight = 200;
    options.listener = [this](const ScrollEvent& e) {
      events.push_back(e);
      // The event is stored before the hook runs, and the hook is empty unless a test sets it;
      // calling an empty std::function would throw.
      if (e.phase == ScrollEvent::Phase::Ended && onEnded) onEnded(e);
    };
    view = ScrollView::create(engine, &engine.stage(), options);
    child = newRect(nullptr, 100, 100, 80, 80);
    child->name = "child";
    view->insert(child);
    child->addTouchListener([this](TouchEvent& e) {
      // Noted before the hand-over below, so the move that gives the touch away is still in the
      // child's list.
      childPhases.push_back(phaseName(e.phase));
      if (e.phase == Phase::Moved && std::abs(e.x - e.xStart) > 5) view->takeFocus(e);
      return true;
    });
  }
  // Runs a frame after each touch, so successive touches fall into separate frames and the view
  // can see a speed between them.
  void touch(Phase phase, double x, double y) {
    engine.injectTouch(phase, x, y);
    engine.runFrame();
  }
  // A drag across empty content, frame by frame.
  void drag(double fromX, double toX, int steps = 4, double y = 250) {
    touch(Phase::Began, fromX, y);
    // With the defaults a drag from 400 to 300 passes 375, 350, 325 and 300, then ends where the
    // last move was.
    for (int i = 1; i <= steps; ++i) touch(Phase::Moved, fromX + (toX - fromX) * i / steps, y);
    touch(Phase::Ended, toX, y);
  }

  // Declared before the view that is created from it, so it is also destroyed after the fixture's
  // references to the view and child.
  Engine engine{Engine::ClockMode::Manual, 1024, 768};
  std::shared_ptr<ScrollView> view;
  std::shared_ptr<Rect> child;
  std::vector<ScrollEvent> events;
  std::vector<std::string> childPhases;
  std::function<void(const ScrollEvent&)> onEnded;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentSidewaysOnlyAndReportsEachPhase) {
  touch(Phase::Began, 400, 250);
  // Moves 50 left and 40 down; only the sideways part may reach the content.
  touch(Phase::Moved, 350, 290);
  EXPECT_DOUBLE_EQ(view->contentX(), -50);
  EXPECT_DOUBLE_EQ(view->content().y, 0);
  EXPECT_TRUE(view->isDragging());
  touch(Phase::Ended, 330, 290);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].phase, ScrollEvent::Phase::Began);
  EXPECT_EQ(events[1].phase, ScrollEvent::Phase::Moved);
  EXPECT_EQ(events[2].phase, ScrollEvent::Phase::Ended);
  // The release has a position of its own that counts too: 330 - 400 = -70, not the -50 of the
  // last move.
  EXPECT_DOUBLE_EQ(events[2].contentX, -70);
  EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, AChildHandsOverItsTouchAndTheContentFollowsFromWhereItBegan) {
  // The child sits at content (100, 100): on screen (150, 200).
  touch(Phase::Began, 150, 200);
  touch(Phase::Moved, 153, 200);  // still the child's
  touch(Phase::Moved, 140, 200);  // 10 away: a drag now
  // The full distance from the start, 140 - 150, not just the part beyond the child's threshold of
  // 5.
  EXPECT_DOUBLE_EQ(view->contentX(), -10);
  touch(Phase::Moved, 600, 200);  // outside the view, still dragging
  // 600 - 150 = 450. While the finger is down the content may be pulled past its start; the offset
  // is not held at 0.
  EXPECT_DOUBLE_EQ(view->contentX(), 450);
  touch(Phase::Ended, 600, 200);
  EXPECT_EQ(childPhases, (std::vector<std::string>{"began", "moved", "moved"}))
      << "after the hand-over the child sees no end";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().phase, ScrollEvent::Phase::Ended);
}

TEST_F(ScrollViewTest, TheFocusIsReleasedWhenTheDragEnds) {
  drag(400, 300);
  // A time of 0 jumps at once and replaces whatever glide the drag left; the child is then at
  // screen x 150 - 20 = 130.
  view->scrollToPosition(-20, 0);  // the child back in sight
  // The next touch on the child is the child's again.
  touch(Phase::Began, 150 + view->contentX(), 200);
  touch(Phase::Ended, 150 + view->contentX(), 200);
  EXPECT_EQ(childPhases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewMissContentThatIsClippedAway) {
  // Content x 500 lies past the view's right edge (400 wide) until scrolled.
  auto far = newRect(nullptr, 500, 100, 80, 80);
  // On screen this is 50 + 500 = 550, while the view ends at 50 + 400 = 450.
  view->insert(far);
  bool touched = false;
  far->addTouchListener([&](TouchEvent&) { return touched = true; });
  touch(Phase::Began, 550, 200);
  touch(Phase::Ended, 550, 200);
  EXPECT_FALSE(touched);
  // Brings the box to 50 + 500 - 400 = 150, the point touched next.
  view->scrollToPosition(-400, 0);
  touch(Phase::Began, 150, 200);
  touch(Phase::Ended, 150, 200);
  EXPECT_TRUE(touched);
}

TEST_F(ScrollViewTest, ScrollToPositionSlidesOverItsTimeAndANewDragStopsIt) {
  view->scrollToPosition(-400, 300);
  engine.advance(150);
  EXPECT_LT(view->contentX(), 0);
  EXPECT_GT(view->contentX(), -400);
  engine.advance(200);
  // 350 ms have passed, more than the slide's 300, so the target must be met exactly and not
  // overshot.
  EXPECT_DOUBLE_EQ(view->contentX(), -400);

  view->scrollToPosition(0, 300);
  engine.advance(100);
  // Read before the touch, whose own frame must then not move the content any further.
  const double caught = view->contentX();
  touch(Phase::Began, 300, 250);
  engine.advance(400);
  EXPECT_DOUBLE_EQ(view->contentX(), caught) << "the finger holds the content";
}

TEST_F(ScrollViewTest, AFlickGlidesOnSlowsDownAndStopsAtTheContentsEnd) {
  // 300 to the left within two frames: a fast flick.
  touch(Phase::Began, 400, 250);
  touch(Phase::Moved, 250, 250);
  touch(Phase::Moved, 100, 250);
  touch(Phase::Ended, 100, 250);
  const double released = view->contentX();
  engine.advance(50);
  EXPECT_LT(view->contentX(), released) << "it keeps going after the release";
  engine.advance(3000);
  const double rest = view->contentX();
  // The flick is fast enough to test the limit: content 1200 wide less a view of 400.
  EXPECT_GE(rest, -800) << "never past the last screen";
  engine.advance(500);
  EXPECT_DOUBLE_EQ(view->contentX(), rest) << "and it comes to rest";
}

TEST_F(ScrollViewTest, AListenerThatScrollsOnReleaseOverridesTheGlide) {
  // Runs while the view is still reporting the release, so a glide started after the listener
  // returns must not replace this slide.
  onEnded = [this](const ScrollEvent&) { view->scrollToPosition(-400, 300); };
  touch(Phase::Began, 400, 250);
  touch(Phase::Moved, 250, 250);
  touch(Phase::Ended, 100, 250);
  engine.advance(1000);
  EXPECT_DOUBLE_EQ(view->contentX(), -400);
}

TEST_F(ScrollViewTest, AViewDestroyedMidGlideLeavesNothingRunning) {
  touch(Phase::Began, 400, 250);
  touch(Phase::Moved, 250, 250);
  touch(Phase::Ended, 100, 250);
  // Holds the content on its own, so its position can still be read once the view is gone.
  auto content = view->content().shared_from_this();
  view->view()->removeSelf();
  // Drops the fixture's own reference after the view has left the stage, so this pointer no longer
  // keeps it alive.
  view.reset();
  engine.advance(500);  // a glide still stepping would touch the freed view (ASan)
  // 100 - 400 = -300, the offset at the release, with no step of the glide added.
  EXPECT_DOUBLE_EQ(content->x, -300) << "the content stays where the finger left it";
}

}  // namespace
}  // namespace engine
