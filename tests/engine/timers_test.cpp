// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

class TimersTest : public ::testing::Test {
 protected:
  // Records "<name><count>@<time>" for every firing.
  Timers::Callback log(const std::string& name) {
    // The name is copied into the callback because the callback runs long after log() has
    // returned. The count starts at 1, and the time is the one passed to fireDue, not the moment
    // the timer was due.
    return [this, name](const TimerEvent& e) {
      fired.push_back(name + std::to_string(e.count) + "@" + std::to_string(int(e.time)));
    };
  }
  Timers timers;
  std::vector<std::string> fired;
};

TEST_F(TimersTest, SeveralDueInOneCallFireInDueTimeOrderTiesByCreation) {
  timers.performWithDelay(0, 300, log("late"));
  timers.performWithDelay(0, 100, log("early"));
  timers.performWithDelay(0, 200, log("tieA"));
  timers.performWithDelay(0, 200, log("tieB"));
  // One millisecond before the earliest timer nothing may fire.
  timers.fireDue(99);
  EXPECT_TRUE(fired.empty());
  timers.fireDue(500);
  EXPECT_EQ(fired, (std::vector<std::string>{"early1@500", "tieA1@500", "tieB1@500", "late1@500"}));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(TimersTest, RepeatingTimersCountAndCatchUpWithinOneCall) {
  // The last argument is the number of firings. Left out it means one, and 0 means no limit.
  auto three = timers.performWithDelay(0, 100, log("r"), 3);
  timers.performWithDelay(0, 150, log("once"));
  timers.fireDue(100);
  EXPECT_TRUE(timers.isPending(three));
  // A late frame: the repeating timer fires for 200 and 300, the other in between.
  timers.fireDue(350);
  // The repeating timer is due at 100, 200 and 300 and the single one at 150, so the late call
  // runs them in the order 150, 200, 300.
  EXPECT_EQ(fired, (std::vector<std::string>{"r1@100", "once1@350", "r2@350", "r3@350"}));
  EXPECT_FALSE(timers.isPending(three));
}

TEST_F(TimersTest, ForeverUntilCancelled) {
  auto forever = timers.performWithDelay(0, 1000, log("f"), 0);
  for (int s = 1; s <= 5; ++s) timers.fireDue(s * 1000.0);
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_TRUE(timers.cancel(forever));
  EXPECT_FALSE(timers.cancel(forever));  // a second cancel is harmless
  timers.fireDue(10000);
  EXPECT_EQ(fired.size(), 5u);
}

TEST_F(TimersTest, DueTimeCountsFromTheLastDueNotFromTheLateFrame) {
  timers.performWithDelay(0, 1000, log("t"), 0);
  timers.fireDue(1010);  // a frame late
  timers.fireDue(2000);  // still fires at 2000, no drift
  // The second due time is 1000 + 1000 = 2000. Counted from the late frame it would be 2010 and
  // the call at 2000 would miss it.
  EXPECT_EQ(fired, (std::vector<std::string>{"t1@1010", "t2@2000"}));
}

TEST_F(TimersTest, FrameSumsDoNotMakeATimerSlipAFrame) {
  double frame = 1000.0 / 60.0;
  timers.performWithDelay(frame, 300, log("t"));
  timers.fireDue(frame * 18);  // 300 ms after the second frame, by rounding
  EXPECT_TRUE(fired.empty());
  // The timer starts at frame 1, about 16.67 ms, so it is due at about 316.67 ms, which is frame
  // 19. The sum frame + 300 may differ from frame * 19 in its last digits, and that must not delay
  // the firing by a frame.
  timers.fireDue(frame * 19);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimersTest, CancellingInsideACallback) {
  // Both handles are declared first and captured by reference, since they get their values only
  // after the callback has been made.
  TimerHandle self, other;
  self = timers.performWithDelay(
      0, 100,
      [&](const TimerEvent&) {
        fired.push_back("self");
        timers.cancel(self);
        timers.cancel(other);  // due in this very call, yet must not fire
      },
      0);
  other = timers.performWithDelay(0, 100, log("other"));
  // Without the cancel the first timer would catch up five times in this call, for 100, 200, 300,
  // 400 and 500.
  timers.fireDue(500);
  EXPECT_EQ(fired, (std::vector<std::string>{"self"}));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(TimersTest, ALastFiringIsNoLongerPendingInItsCallback) {
  TimerHandle handle;
  // Starts as true so the test also fails if the callback never runs.
  bool pendingInside = true;
  handle = timers.performWithDelay(
      0, 10, [&](const TimerEvent&) { pendingInside = timers.isPending(handle); });
  timers.fireDue(10);
  EXPECT_FALSE(pendingInside);
}

TEST_F(TimersTest, TimerMadeInsideACallbackWaitsForItsTime) {
  timers.performWithDelay(0, 100, [&](const TimerEvent& e) {
    fired.push_back("outer");
    // This timer is due at 100, the very time being served. Holding it back until the next call
    // keeps a callback that re-creates itself from running forever inside one call.
    timers.performWithDelay(e.time, 0, log("zero"));
    timers.performWithDelay(e.time, 50, log("fifty"));
  });
  timers.fireDue(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer"}));  // not even the zero-delay one
  timers.fireDue(120);
  timers.fireDue(150);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer", "zero1@120", "fifty1@150"}));
}

TEST_F(TimersTest, ZeroDelayRepeatingFiresOncePerCall) {
  // Its next due time never moves ahead of the present, so catching up has to stop after one
  // firing or the call would not end.
  timers.performWithDelay(0, 0, log("z"), 0);
  timers.fireDue(0);
  timers.fireDue(16);
  EXPECT_EQ(fired, (std::vector<std::string>{"z1@0", "z2@16"}));
}

TEST_F(TimersTest, ShiftKeepsTheRemainingDelay) {
  timers.performWithDelay(0, 100, log("t"));
  timers.fireDue(60);
  // At 60 the timer has 40 ms left. The shift moves its due time from 100 to 1100, so a clock that
  // resumes at 1060 still waits those 40 ms.
  timers.shift(1000);  // a pause of one second
  timers.fireDue(1099);
  EXPECT_TRUE(fired.empty());
  timers.fireDue(1100);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimersTest, GuardReceivesErrorsAndLaterTimersStillFire) {
  std::vector<std::string> errors;
  // The guard is handed the call itself and must invoke it. Catching inside the guard lets fireDue
  // carry on with the next timer.
  timers.setGuard([&](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  });
  timers.performWithDelay(0, 10, [](const TimerEvent&) { throw std::runtime_error("boom"); });
  timers.performWithDelay(0, 20, log("after"));
  timers.fireDue(30);
  EXPECT_EQ(errors, (std::vector<std::string>{"boom"}));
  EXPECT_EQ(fired, (std::vector<std::string>{"after1@30"}));
}

TEST_F(TimersTest, WithoutAGuardErrorsPropagate) {
  timers.performWithDelay(0, 10, [](const TimerEvent&) { throw std::runtime_error("boom"); });
  EXPECT_THROW(timers.fireDue(10), std::runtime_error);
  // The throwing timer has been used up all the same, so it cannot throw again on the next call.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace engine
