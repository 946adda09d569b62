// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {
namespace {

using Phase = TouchEvent::Phase;

// A stage with objects that log "<name>:<phase>" for each touch they see.
class TouchTest : public ::testing::Test {
 protected:
  // Position is the square's centre: at (100, 100) with size 100 it covers 50 to 150 both ways.
  // Objects made later lie in front of earlier siblings.
  std::shared_ptr<Rect> box(Group* parent, const std::string& name, double x, double y,
                            bool consumes = true, double size = 100) {
    auto rect = newRect(parent, x, y, size, size);
    rect->name = name;
    listen(*rect, consumes);
    return rect;
  }
  void listen(DisplayObject& object, bool consumes) {
    // The listener belongs to the object it refers to, so a plain reference is enough. Its return
    // value tells the engine whether the touch was consumed.
    object.addTouchListener([this, &object, consumes](TouchEvent& e) {
      log.push_back(object.name + ":" + phaseName(e.phase));
      EXPECT_EQ(e.target, &object);
      return consumes;
    });
  }
  void touch(Phase phase, double x, double y, int id = 0) {
    // Injecting does not replace delivery: the frame that follows is what lets the log be checked
    // as soon as this helper returns.
    engine.injectTouch(phase, x, y, id);
    engine.runFrame();
  }
  // Names come front to back, the order in which a touch would be offered.
  std::vector<std::string> names(double x, double y) {
    std::vector<std::string> out;
    for (auto* object : engine.hitTest(x, y)) out.push_back(object->name);
    return out;
  }

  // Each test gets its own engine with an empty stage. Inside the fixture this member hides the
  // namespace of the same name.
  Engine engine;
  std::vector<std::string> log;
};

TEST_F(TouchTest, TheTopObjectConsumesTheTouch) {
  box(&engine.stage(), "bottom", 100, 100);
  box(&engine.stage(), "top", 120, 120);
  touch(Phase::Began, 110, 110);
  // The upper square starts at 70, so (60, 60) misses it, while (110, 110) lies in both.
  touch(Phase::Began, 60, 60);  // only the bottom one is there
  EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began"}));
}

TEST_F(TouchTest, UnconsumedTouchesFallThroughAndFinallyToTheApplication) {
  box(&engine.stage(), "bottom", 100, 100, false);
  box(&engine.stage(), "top", 120, 120, false);
  // Lies in front of both squares at the touched point, yet without a listener it must not stop
  // the touch.
  newRect(&engine.stage(), 110, 110, 10, 10)->name = "no listener";
  engine.addRuntimeTouchListener([&](TouchEvent& e) {
    log.push_back(std::string("runtime:") + phaseName(e.phase));
    // At this level the event belongs to no object, so a listener must not follow the target.
    EXPECT_EQ(e.target, nullptr);
    return true;
  });
  // push_back returns nothing, so the comma operator supplies the true. The log must lack this
  // entry, as the first runtime listener has consumed the touch.
  engine.addRuntimeTouchListener(
      [&](TouchEvent&) { return log.push_back("second runtime"), true; });
  touch(Phase::Moved, 110, 110);
  EXPECT_EQ(log, (std::vector<std::string>{"top:moved", "bottom:moved", "runtime:moved"}));
}

TEST_F(TouchTest, ChildrenAreHitBeforeTheirGroupAndTheGroupCatchesWhatTheyLetFall) {
  auto group = newGroup(&engine.stage());
  group->name = "group";
  listen(*group, true);
  box(group.get(), "lower", 100, 100, false);
  box(group.get(), "upper", 150, 100, false);
  box(&engine.stage(), "below", 100, 100);
  // "below" was added after the group and would otherwise lie in front of it.
  engine.stage().toFront(group.get());
  // At x = 130 both children are hit: "lower" covers 50 to 150 and "upper" 100 to 200. A group
  // follows its children in the list.
  EXPECT_EQ(names(130, 100),
            (std::vector<std::string>{"upper", "lower", "group", "below", "stage"}));
  touch(Phase::Began, 130, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"upper:began", "lower:began", "group:began"}));
  log.clear();
  touch(Phase::Began, 500, 500);  // a group is hit only through its children
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, InvisibleObjectsAreHitOnlyWhenHitTestable) {
  struct Case {
    bool isVisible;
    double alpha;
    bool hitTestable;
    bool hit;
  };
  const Case cases[] = {
      {true, 1, false, true}, {false, 1, false, false}, {true, 0, false, false},
      {false, 1, true, true}, {true, 0, true, true},    {true, 0.01, false, true},
  };
  for (const auto& c : cases) {
    // A fresh engine for each case keeps earlier squares from being hit.
    Engine local;
    auto rect = newRect(&local.stage(), 100, 100, 50, 50);
    rect->isVisible = c.isVisible;
    rect->alpha = c.alpha;
    rect->isHitTestable = c.hitTestable;
    auto hits = local.hitTest(100, 100);
    // The object itself has to be in front. Testing for a non-empty list would not tell it apart
    // from its parent.
    bool hit = !hits.empty() && hits.front() == rect.get();
    EXPECT_EQ(hit, c.hit) << c.isVisible << " " << c.alpha << " " << c.hitTestable;
  }
}

TEST_F(TouchTest, AnInvisibleGroupHidesItsChildrenUnlessHitTestable) {
  auto group = newGroup(&engine.stage());
  box(group.get(), "child", 100, 100);
  group->isVisible = false;
  touch(Phase::Began, 100, 100);
  EXPECT_TRUE(log.empty());
  // The flag is set on the group alone, and that is enough to make the child reachable while the
  // group stays invisible.
  group->isHitTestable = true;
  touch(Phase::Began, 100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"child:began"}));
}

TEST_F(TouchTest, AContainerClipsTheHitAreaOfItsChildren) {
  auto container = newContainer(&engine.stage(), 100, 100);
  container->name = "container";
  container->x = 100;
  container->y = 100;
  // Centred in the container, the child spans -100 to 300 on the stage, while the container lets
  // through only 50 to 150. At x = 260 not even the stage is listed, because groups are hit only
  // through children.
  box(container.get(), "wide", 0, 0, true, 400);
  EXPECT_EQ(names(120, 120), (std::vector<std::string>{"wide", "container", "stage"}));
  EXPECT_TRUE(names(260, 100).empty());  // the child reaches there, the clip does not
}

TEST_F(TouchTest, RotatedAndScaledObjectsAreHitWhereTheyAreDrawn) {
  auto bar = box(&engine.stage(), "bar", 300, 300, true, 10);
  bar->xScale = 20;  // 200 wide, 10 tall
  bar->rotation = 90;
  // Turned by 90 degrees the bar covers y from 200 to 400 but x only from 295 to 305. The two hits
  // are the bar and the stage.
  EXPECT_EQ(names(300, 390).size(), 2u);
  EXPECT_TRUE(names(390, 300).empty());
}

TEST_F(TouchTest, FocusSendsTheRestOfTheTouchToOneObjectAlone) {
  auto slider = box(&engine.stage(), "slider", 100, 100);
  box(&engine.stage(), "other", 400, 100);
  // This is the square's second listener. Both run for each event although the first returns true:
  // consuming stops the objects behind, not the other listeners of the same object.
  slider->addTouchListener([&](TouchEvent& e) {
    if (e.phase == Phase::Began) engine.setFocus(e.target, e.id);
    // A null target releases the focus for this touch id. Without it the next touch over "other"
    // would still go to the slider.
    if (e.phase == Phase::Ended) engine.setFocus(nullptr, e.id);
    return true;
  });
  touch(Phase::Began, 100, 100);
  touch(Phase::Moved, 400, 100);  // over "other", still the slider's
  touch(Phase::Ended, 400, 100);
  touch(Phase::Began, 400, 100);  // focus released: hit-testing again
  EXPECT_EQ(log, (std::vector<std::string>{"slider:began", "slider:moved", "slider:ended",
                                           "other:began"}));
}

TEST_F(TouchTest, FocusIsPerTouchAndEventsCarryTheirStart) {
  auto a = box(&engine.stage(), "a", 100, 100);
  box(&engine.stage(), "b", 400, 100);
  std::vector<std::pair<double, double>> starts;
  a->addTouchListener([&](TouchEvent& e) {
    starts.emplace_back(e.xStart, e.yStart);
    return true;
  });
  // Focus can be set before the touch begins, and it holds for id 1 alone.
  engine.setFocus(a.get(), 1);
  touch(Phase::Began, 90, 110, 1);
  touch(Phase::Began, 400, 100, 2);  // another finger is not affected
  touch(Phase::Moved, 420, 130, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began", "a:moved"}));
  // The move to (420, 130) still reports where that finger went down, (90, 110).
  EXPECT_EQ(starts, (std::vector<std::pair<double, double>>{{90, 110}, {90, 110}}));
}

TEST_F(TouchTest, ARemovedFocusObjectReleasesTheFocus) {
  auto a = box(&engine.stage(), "a", 100, 100);
  box(&engine.stage(), "b", 400, 100);
  engine.setFocus(a.get());
  // The shared pointer keeps the object alive after removal, which is what allows it to be
  // inserted again below.
  a->removeSelf();
  touch(Phase::Began, 400, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"b:began"}));
  engine.stage().insert(a);  // back on the stage, but the focus is gone
  touch(Phase::Moved, 400, 100);
  // Had the focus come back with the object, this move would have been logged for "a", although it
  // lies over "b".
  EXPECT_EQ(log.back(), "b:moved");
}

TEST_F(TouchTest, AHandlerRemovingWhatLiesBelowStopsItsDelivery) {
  auto bottom = box(&engine.stage(), "bottom", 100, 100);
  auto top = newRect(&engine.stage(), 100, 100, 50, 50);
  top->addTouchListener([&](TouchEvent&) {
    // The listener returns false, so the touch would go on to "bottom", which was hit at the same
    // point. Removal during delivery has to take it out of the running.
    bottom->removeSelf();
    return false;
  });
  touch(Phase::Began, 100, 100);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, TapsComeAfterTheEndedTouchOnTheSameObject) {
  auto button = box(&engine.stage(), "button", 100, 100);
  auto beside = box(&engine.stage(), "beside", 300, 100);
  // The casts give both entries the common base type that the braced list needs.
  for (auto* object :
       {static_cast<DisplayObject*>(button.get()), static_cast<DisplayObject*>(beside.get())}) {
    object->addTapListener([this, object](TapEvent& e) {
      log.push_back(object->name + ":tap");
      EXPECT_EQ(e.target, object);
      EXPECT_EQ(e.numTaps, 1);
      return true;
    });
  }
  // One injected tap stands for a whole press and release, so a single frame yields began, ended
  // and tap in that order.
  engine.injectTap(100, 100);
  engine.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"button:began", "button:ended", "button:tap"}));

  struct Case {
    double endX, endY;
    bool tap;
  };
  // The button covers 50 to 150, so (140, 100) is still inside it. A distance of 40 rules out the
  // tap, whereas a drift of 5 and 4 does not.
  const Case cases[] = {
      {105, 104, true},   // a little drift is still a tap
      {140, 100, false},  // dragged too far, though still on the button
      {300, 100, false},  // released on another object
  };
  for (const auto& c : cases) {
    log.clear();
    touch(Phase::Began, 100, 100);
    touch(Phase::Ended, c.endX, c.endY);
    // Looks for a tap on either square, since a release on the other one must not count as a tap
    // there either.
    bool tapped = std::find(log.begin(), log.end(), "button:tap") != log.end() ||
                  std::find(log.begin(), log.end(), "beside:tap") != log.end();
    EXPECT_EQ(tapped, c.tap) << c.endX << "," << c.endY;
  }
}

TEST_F(TouchTest, ACancelledTouchIsNoTap) {
  auto button = box(&engine.stage(), "button", 100, 100);
  button->addTapListener([&](TapEvent&) { return log.push_back("tap"), true; });
  touch(Phase::Began, 100, 100);
  touch(Phase::Cancelled, 100, 100);
  // Cancelling forgets the start, so an end at the same spot has nothing to pair with.
  touch(Phase::Ended, 100, 100);  // a stray end without a start
  EXPECT_EQ(std::count(log.begin(), log.end(), "tap"), 0);
}

TEST_F(TouchTest, TapsFallThroughUntilConsumed) {
  auto lower = newRect(&engine.stage(), 100, 100, 100, 100);
  auto upper = newRect(&engine.stage(), 100, 100, 100, 100);
  // Same place and size as the upper one, so the order in the log comes from stacking alone.
  lower->addTapListener([&](TapEvent&) { return log.push_back("lower"), true; });
  upper->addTapListener([&](TapEvent&) { return log.push_back("upper"), false; });
  engine.injectTap(100, 100);
  engine.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"upper", "lower"}));
}

TEST_F(TouchTest, PressEffectCompletionGoesToTheFirstListenerOnly) {
  auto button = newRect(&engine.stage(), 100, 100, 50, 50);
  std::vector<std::string> seen;
  button->addTouchListener([&](TouchEvent& e) {
    return seen.push_back(std::string("first:") + phaseName(e.phase)), true;
  });
  button->addTouchListener([&](TouchEvent& e) {
    return seen.push_back(std::string("second:") + phaseName(e.phase)), true;
  });
  // The completed phase is not injected but built by hand and sent straight to the object, without
  // hit testing or the frame's touch queue.
  engine.performWithDelay(300, [&](const TimerEvent&) {
    TouchEvent completed;
    completed.phase = Phase::Completed;
    completed.target = button.get();
    // Reaches one listener, whereas ordinary delivery would call both.
    button->dispatchToFirstTouchListener(completed);
  });
  // Moves the engine's clock far enough for the 300 ms timer to come due.
  engine.advance(300);
  EXPECT_EQ(seen, (std::vector<std::string>{"first:completed"}));
}

}  // namespace
}  // namespace engine
