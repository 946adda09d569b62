// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (std::string_view name : easingNames()) {
    EXPECT_DOUBLE_EQ(ease(name, 0), 0) << name;
    EXPECT_DOUBLE_EQ(ease(name, 1), 1) << name;
  }
  auto names = easingNames();
  for (const char* required :
       {"linear", "outQuad", "inQuad", "inOutQuad", "outInQuad", "outQuart", "inOutCubic"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
  }
}

TEST(Easing, ShapesInBetween) {
  struct Case {
    const char* name;
    double t, expected;
  };
  // The outIn curve is two half-size curves: at 0.25 it is outQuad(0.5) / 2 = 0.375, at 0.75 it is
  // 0.5 + inQuad(0.5) / 2 = 0.625. The last two rows fix the name rules: an "easing." prefix
  // changes nothing, and an unknown name falls back to linear, so 0.4 stays 0.4.
  const Case cases[] = {
      {"linear", 0.3, 0.3},         {"inQuad", 0.5, 0.25},         {"outQuad", 0.5, 0.75},
      {"inOutQuad", 0.25, 0.125},   {"inOutQuad", 0.5, 0.5},       {"outInQuad", 0.25, 0.375},
      {"outInQuad", 0.75, 0.625},   {"outQuart", 0.5, 0.9375},     {"inOutCubic", 0.25, 0.0625},
      {"inOutCubic", 0.75, 0.9375}, {"easing.outQuad", 0.5, 0.75}, {"nonexistent", 0.4, 0.4},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ease(c.name, c.t), c.expected, 1e-12) << c.name << " " << c.t;
}

class TweenTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1000.0 / 60.0;
  // Time is computed from the frame count instead of being summed up, so rounding does not build
  // up and 12 frames are exactly 200 ms. The count rises before the step, so a callback that asks
  // now() gets the time of the step it runs in.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      tweens.step(frame * 1000.0 / 60.0);
    }
  }
  // Must stay the same expression as in frames(): a tween started here then begins exactly at the
  // last step.
  double now() const { return frame * 1000.0 / 60.0; }
  TweenOptions over(double time, std::string easing = "linear") {
    TweenOptions o;
    o.time = time;
    o.easing = std::move(easing);
    return o;
  }

  Transitions tweens;
  int frame = 0;
  std::shared_ptr<Rect> rect = newRect(nullptr, 0, 0, 10, 10);
};

TEST_F(TweenTest, EndValuesAreExactAndReachedOnTime) {
  rect->x = 0.1;
  rect->alpha = 1;
  // At 11 frames the clock shows 183.3 ms, so the tween is still short of its end. The later
  // checks use EXPECT_EQ on fractions, so the last step must leave the targets themselves, without
  // a rounding remainder.
  tweens.to(now(), rect, {{"x", 0.3}, {"alpha", 0.7}}, over(200, "inOutQuad"));
  frames(11);
  EXPECT_LT(rect->x, 0.3);
  EXPECT_TRUE(tweens.runningCount() == 1);
  frames(1);  // 12 frames are 200 ms
  EXPECT_EQ(rect->x, 0.3);
  EXPECT_EQ(rect->alpha, 0.7);
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweenTest, ValuesFollowTheEasing) {
  rect->y = 100;
  // The duration is four frames, so two frames give t = 0.5. There outQuad is 0.75, and 100 + 0.75
  // * 100 = 175, where a linear tween would show 150.
  tweens.to(now(), rect, {{"y", 200}}, over(1000.0 / 60.0 * 4, "outQuad"));
  frames(2);  // halfway in time
  EXPECT_NEAR(rect->y, 175, 1e-9);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
  rect->x = 0;
  TweenOptions o = over(100);
  o.delay = 100;
  int started = 0;
  o.onStart = [&](DisplayObject&) { ++started; };
  tweens.to(now(), rect, {{"x", 100}}, o);
  frames(3);  // 50 ms: still waiting
  EXPECT_EQ(rect->x, 0);
  EXPECT_EQ(started, 0);
  rect->x = 50;  // moved during the delay: the tween starts from here
  frames(6);     // 150 ms: 50 ms into the tween
  EXPECT_EQ(started, 1);
  // Halfway from the 50 read at 100 ms to the target: 50 + 0.5 * 50 = 75. A start value read when
  // to() was called would give 50 here.
  EXPECT_NEAR(rect->x, 75, 1e-9);
  frames(3);
  EXPECT_EQ(rect->x, 100);
  EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, ZeroTimeJumpsAtOnceAndUnknownNamesAreIgnored) {
  bool done = false;
  TweenOptions o = over(0);
  o.onComplete = [&](DisplayObject&) { done = true; };
  // The unknown name must not spoil the rest of the call: rotation still arrives and the
  // completion still runs.
  tweens.to(now(), rect, {{"nonsense", 5}, {"rotation", 45}}, o);
  frames(1);
  EXPECT_EQ(rect->rotation, 45);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, CancelledTweensStopWithoutCompletion) {
  enum class How { Handle, Tag, Object, All };
  for (How how : {How::Handle, How::Tag, How::Object, How::All}) {
    // Each round has its own Transitions and its own clock from 0, so nothing running in one can
    // reach the next. The rect is shared, which is why its x is reset below.
    Transitions local;
    auto other = newRect(nullptr, 0, 0, 1, 1);
    int completions = 0;
    TweenOptions o = over(100);
    o.tag = "anim";
    o.onComplete = [&](DisplayObject&) { ++completions; };
    rect->x = 0;
    TweenHandle handle = local.to(0, rect, {{"x", 100}}, o);
    // The control tween has no tag and moves another object, so only cancelAll() may stop it. It
    // shares the completion counter.
    TweenOptions untagged = over(100);
    untagged.onComplete = o.onComplete;
    local.to(0, other, {{"x", 100}}, untagged);
    local.step(50);
    switch (how) {
      case How::Handle:
        EXPECT_TRUE(local.cancel(handle));
        break;
      case How::Tag:
        local.cancelTag("anim");
        break;
      case How::Object:
        local.cancelObject(rect.get());
        break;
      case How::All:
        local.cancelAll();
        break;
    }
    EXPECT_FALSE(local.isRunning(handle));
    local.step(200);
    EXPECT_NEAR(rect->x, 50, 1e-9) << int(how);
    // The step to 200 is past both ends. The one completion counted is the control tween's; the
    // cancelled tween adds none, and cancelAll() leaves zero.
    EXPECT_EQ(completions, how == How::All ? 0 : 1) << int(how);
    EXPECT_FALSE(local.cancel(handle));
  }
}

TEST_F(TweenTest, RemovedOrDestroyedObjectsStopSilently) {
  auto parent = newGroup();
  parent->insert(rect);
  int completions = 0;
  TweenOptions o = over(100);
  o.onComplete = [&](DisplayObject&) { ++completions; };
  tweens.to(now(), rect, {{"x", 100}}, o);
  {
    // The only owner in this test goes out of scope before the first step, so the tween must
    // neither keep the object alive nor touch it afterwards.
    auto doomed = newRect(nullptr, 0, 0, 1, 1);
    tweens.to(now(), doomed, {{"x", 100}}, o);
  }
  frames(2);
  parent->removeSelf();  // takes rect with it
  double x = rect->x;
  // These frames bring the clock to 200 ms, well past the 100 ms end, so a tween that had survived
  // would have moved x and completed.
  frames(10);
  EXPECT_EQ(rect->x, x);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.runningCount(), 0u);
  EXPECT_FALSE(tweens.to(now(), rect, {{"x", 1}}));  // nothing starts on it
}

TEST_F(TweenTest, CompletionsRunInOrderAfterEveryValueOfTheStep) {
  auto second = newRect(nullptr, 0, 0, 1, 1);
  std::vector<std::string> log;
  TweenOptions first = over(100);
  first.onComplete = [&](DisplayObject&) {
    // The other tween ends in this same step; its final value is already there.
    log.push_back("first sees " + std::to_string(int(second->x)));
  };
  TweenOptions later = over(100);
  later.onComplete = [&](DisplayObject&) { log.push_back("second"); };
  // Both tweens end on frame 6, and the one started first completes first. If completions ran as
  // each tween was updated, the first would see second->x short of 20.
  tweens.to(now(), rect, {{"x", 10}}, first);
  tweens.to(now(), second, {{"x", 20}}, later);
  frames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"first sees 20", "second"}));
}

TEST_F(TweenTest, ChainedTweenStartsFromTheEndOfTheLast) {
  rect->xScale = 1;
  TweenOptions down = over(100);
  // Called from inside step(), so to() has to work while the tweens are being processed. The new
  // tween begins at 100 ms from 0.9, and three frames later it is halfway to 1, at 0.95.
  down.onComplete = [&](DisplayObject&) { tweens.to(now(), rect, {{"xScale", 1}}, over(100)); };
  tweens.to(now(), rect, {{"xScale", 0.9}}, down);
  frames(6);
  EXPECT_EQ(rect->xScale, 0.9);
  frames(3);
  EXPECT_NEAR(rect->xScale, 0.95, 1e-9);
  frames(3);
  EXPECT_EQ(rect->xScale, 1);
}

TEST_F(TweenTest, CancellingFromACompletionStopsATweenOfTheSameStep) {
  auto other = newRect(nullptr, 0, 0, 1, 1);
  // Twice as long as the tween that cancels it: at 100 ms it has reached 50, and it must stay
  // there although the run goes on to 333 ms.
  TweenHandle victim = tweens.to(now(), other, {{"x", 100}}, over(200));
  TweenOptions o = over(100);
  o.onComplete = [&](DisplayObject&) { tweens.cancel(victim); };
  tweens.to(now(), rect, {{"x", 100}}, o);
  frames(20);
  EXPECT_NEAR(other->x, 50, 1e-9);
}

TEST_F(TweenTest, MaskFilterAndTextSizeAreTweenable) {
  // The mask has to be set before the tween, since maskX moves a field inside it and the check
  // below dereferences it.
  rect->mask = Mask{"images/mask.png"};
  rect->fillEffect.type = FillEffect::Type::HueRotate;
  auto text = newText(nullptr, "abcd", 0, 0, "Neucha", 10);
  tweens.to(now(), rect, {{"maskX", -40}, {"fillAngle", 9}}, over(100));
  tweens.to(now(), text, {{"size", 20}}, over(100));
  frames(6);
  EXPECT_EQ(rect->mask->x, -40);
  EXPECT_EQ(rect->fillEffect.angle, 9);
  EXPECT_DOUBLE_EQ(text->width(), 40);  // re-measured at the new size
}

TEST_F(TweenTest, ShiftPostponesEveryTween) {
  tweens.to(0, rect, {{"x", 100}}, over(100));
  tweens.step(50);
  tweens.shift(1000);
  // Without the shift, 1050 would be far past the end and x would be 100. With it the tween runs
  // from 1000 to 1100, so x is still 50.
  tweens.step(1050);
  EXPECT_NEAR(rect->x, 50, 1e-9);
  tweens.step(1100);
  EXPECT_EQ(rect->x, 100);
}

}  // namespace
}  // namespace engine
