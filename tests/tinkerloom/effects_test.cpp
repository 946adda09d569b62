// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/effects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tinkerloom/display_extensions.h"

namespace tinkerloom {
namespace {

using engine::TouchEvent;
using Phase = engine::TouchEvent::Phase;

// What a touch handler saw: the phase, the target and the clock.
struct Delivery {
  Phase phase;
  engine::DisplayObject* target;
  double at;
  // The lock state at the moment of delivery shows whether the target was unlocked before its
  // handler ran, which a check made afterwards could not tell.
  bool lockedThen;
};

class EffectsTest : public ::testing::Test {
 protected:
  // Runs frames up to engine time `ms` without passing it.
  void runTo(double ms) {
    while (engine.now() + engine::Engine::kFrameMs <= ms + 1e-6) engine.runFrame();
  }

  // A handler that records every touch it gets and consumes it.
  void record(engine::DisplayObject& object, std::vector<Delivery>& log) {
    // The listener refers to the log and the object, so both must outlive any touch that is still
    // to be delivered.
    object.addTouchListener([this, &log, &object](TouchEvent& e) {
      log.push_back({e.phase, e.target, engine.now(), isLocked(object)});
      return true;
    });
  }

  // Turning points of a recorded value: where it stops moving one way.
  static std::vector<double> turningPoints(const std::vector<double>& values) {
    // For 1, 0.95, 0.9, 0.95, 1 the direction flips after 0.9, so 0.9 is recorded and the final 1
    // is added at the end: {0.9, 1}. The starting value is not a turning point.
    std::vector<double> points;
    int direction = 0;
    for (size_t i = 1; i < values.size(); ++i) {
      const double d = values[i] - values[i - 1];
      // Steps that are practically zero are ignored, so a pause or rounding noise between two
      // tweens does not count as a change of direction.
      if (std::abs(d) < 1e-12) continue;
      const int now = d > 0 ? 1 : -1;
      if (direction != 0 && now != direction) points.push_back(values[i - 1]);
      direction = now;
    }
    if (!values.empty()) points.push_back(values.back());
    return points;
  }

  // Records `read()` after every frame.
  std::vector<double>& trace(std::function<double()> read) {
    traces_.emplace_back();
    std::vector<double>& values = traces_.back();
    // The first entry is the value before any further frame; index 1 is then the value after one
    // frame.
    values.push_back(read());
    engine.addEnterFrameListener([&values, read](double) { values.push_back(read()); });
    return values;
  }

  engine::Engine engine;
  // A deque keeps references to its elements valid when more are added at the end. Both the caller
  // and the frame listener hold such references, which a growing vector would break.
  std::deque<std::vector<double>> traces_;
};

// ---- push

TEST_F(EffectsTest, PushLocksTintsShrinksAndCompletesOnceAfterTwiceItsTime) {
  auto button = tinkerloom::newImageRect(&engine.stage(), "images/button.png", 100, 40);
  button->x = 200;
  button->y = 200;
  std::vector<Delivery> log;
  int actions = 0;
  // A pop-up button: presses when unlocked, acts on "completed".
  button->addTouchListener([&](TouchEvent& e) {
    log.push_back({e.phase, e.target, engine.now(), isLocked(*button)});
    // The handler checks the lock itself. Taps still reach a locked button, and this condition is
    // what makes them harmless.
    if (e.phase == Phase::Ended && !isLocked(*button)) push(engine, button);
    if (e.phase == Phase::Completed) ++actions;
    return true;
  });
  auto& xs = trace([&] { return button->xScale; });
  auto& angles = trace([&] { return button->fillEffect.angle; });

  engine.injectTap(200, 200);
  // The injected tap is handled during this frame, so its end is taken as the start of the press.
  engine.runFrame();
  const double pressedAt = engine.now();
  EXPECT_TRUE(isLocked(*button));
  EXPECT_EQ(button->fillEffect.type, engine::FillEffect::Type::HueRotate);

  runTo(pressedAt + 100);
  engine.injectTap(200, 200);  // ignored: the button is locked
  // One millisecond short of the end, so the last frame that could complete the press has not run
  // yet.
  runTo(pressedAt + 300 - 1);
  EXPECT_EQ(actions, 0);
  runTo(pressedAt + 300);
  ASSERT_EQ(actions, 1);
  EXPECT_FALSE(isLocked(*button));
  const Delivery& completed = log.back();
  EXPECT_EQ(completed.phase, Phase::Completed);
  EXPECT_EQ(completed.target, button.get());
  // A press shrinks for 150 ms and returns for 150 ms, and completion comes at the end of both.
  EXPECT_DOUBLE_EQ(completed.at, pressedAt + 300);
  EXPECT_FALSE(completed.lockedThen);

  runTo(pressedAt + 400);
  EXPECT_EQ(actions, 1);
  // The scale bottoms out at 1 - 0.1 = 0.9 while the hue angle peaks at 9.
  EXPECT_DOUBLE_EQ(*std::min_element(xs.begin(), xs.end()), 0.9);
  EXPECT_DOUBLE_EQ(*std::max_element(angles.begin(), angles.end()), 9);
  // Just two points mean one way down and one way back. A second press from the tap at 100 ms
  // would have added more.
  EXPECT_EQ(turningPoints(xs), (std::vector<double>{0.9, 1}));
  EXPECT_DOUBLE_EQ(button->yScale, 1);
  // The filter stays on the fill, at no rotation.
  EXPECT_EQ(button->fillEffect.type, engine::FillEffect::Type::HueRotate);
  EXPECT_DOUBLE_EQ(button->fillEffect.angle, 0);
}

TEST_F(EffectsTest, PushOnAGroupLocksItsPictureAndCompletesEveryChildWithAHandler) {
  struct Case {
    const char* name;
    bool captionHasHandler;
  };
  // The caption is a text and has no lock flag, so the two cases show that receiving Completed
  // depends on having a handler and not on being lockable.
  for (const Case& c : {Case{"caption without handler", false}, Case{"both with handlers", true}}) {
    SCOPED_TRACE(c.name);
    auto group = tinkerloom::newGroup(&engine.stage());
    auto picture = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
    auto caption = tinkerloom::newText(group.get(), "OK", 0, 0, "Neucha", 20);
    std::vector<Delivery> pictureLog, captionLog;
    record(*picture, pictureLog);
    if (c.captionHasHandler) record(*caption, captionLog);
    auto& scales = trace([&] { return group->xScale; });

    const double start = engine.now();
    push(engine, group);
    EXPECT_TRUE(isLocked(*picture));
    EXPECT_EQ(lockFlag(*caption), std::nullopt);
    runTo(start + 300);
    // In a group the children are not tinted, unlike a single image that is pushed directly; the
    // group as a whole shrinks.
    EXPECT_EQ(picture->fillEffect.type, engine::FillEffect::Type::None);
    EXPECT_EQ(caption->fillEffect.type, engine::FillEffect::Type::None);
    EXPECT_DOUBLE_EQ(*std::min_element(scales.begin(), scales.end()), 0.9);
    EXPECT_DOUBLE_EQ(group->xScale, 1);
    ASSERT_EQ(pictureLog.size(), 1u);
    EXPECT_EQ(pictureLog[0].phase, Phase::Completed);
    // The event names the child as its target, not the group that was pushed.
    EXPECT_EQ(pictureLog[0].target, picture.get());
    EXPECT_FALSE(isLocked(*picture));
    if (c.captionHasHandler) {
      ASSERT_EQ(captionLog.size(), 1u);
      EXPECT_EQ(captionLog[0].target, caption.get());
    }
    group->removeSelf();
  }
}

TEST_F(EffectsTest, PushDeliversOnlyToTheFirstHandler) {
  auto button = tinkerloom::newRect(&engine.stage(), 0, 0, 10, 10);
  int first = 0, second = 0;
  // The comma expression counts the call and then returns true, which marks the touch as consumed.
  button->addTouchListener([&](TouchEvent&) { return ++first, true; });
  button->addTouchListener([&](TouchEvent&) { return ++second, true; });
  push(engine, button);
  runTo(300);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(EffectsTest, PushWithoutHueNeitherTintsNorLocksButStillUnlocksAndCompletes) {
  auto button = tinkerloom::newImageRect(&engine.stage(), "images/button.png", 100, 40);
  std::vector<Delivery> log;
  record(*button, log);
  setLocked(*button, true);  // left over from elsewhere: the completion clears it
  PushParams p;
  // This one switch turns off the tint and also the locking that goes with it.
  p.disableHue = true;
  push(engine, button, p);
  EXPECT_EQ(button->fillEffect.type, engine::FillEffect::Type::None);
  runTo(150);
  // Halfway through, the old lock is still there, since unlocking belongs to the completion at 300
  // ms.
  EXPECT_TRUE(isLocked(*button));
  runTo(300);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_FALSE(log[0].lockedThen);
  EXPECT_FALSE(isLocked(*button));

  auto group = tinkerloom::newGroup(&engine.stage());
  auto picture = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  push(engine, group, p);
  EXPECT_FALSE(isLocked(*picture));
}

TEST_F(EffectsTest, PushDelayHoldsEachStepButNotTheCompletion) {
  auto button = tinkerloom::newImageRect(&engine.stage(), "images/button.png", 100, 40);
  std::vector<Delivery> log;
  record(*button, log);
  PushParams p;
  p.delay = 100;
  // With a delay of 100 the button waits until 100, shrinks until 250, waits again until 350 and
  // is back at 500. The completion still comes at 2 × 150 = 300, while the button is small.
  push(engine, button, p);
  runTo(100);
  EXPECT_DOUBLE_EQ(button->xScale, 1);
  runTo(250);
  EXPECT_DOUBLE_EQ(button->xScale, 0.9);
  runTo(300);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(log[0].at, 300);
  runTo(350);
  EXPECT_DOUBLE_EQ(button->xScale, 0.9);  // the way back waits its own delay
  runTo(500);
  EXPECT_DOUBLE_EQ(button->xScale, 1);
}

TEST_F(EffectsTest, PushKeepsAMirroredObjectMirrored) {
  auto arrow = tinkerloom::newImageRect(&engine.stage(), "images/arrow.png", 40, 40);
  arrow->xScale = -1;
  PushParams p;
  // The side gives the horizontal scale its sign: the press goes from -1 to -(1 - 0.2) = -0.8,
  // while the vertical scale goes to 0.8.
  p.side = -1;
  p.range = 0.2;
  p.time = 100;
  auto& xs = trace([&] { return arrow->xScale; });
  push(engine, arrow, p);
  runTo(100);
  EXPECT_DOUBLE_EQ(arrow->xScale, -0.8);
  EXPECT_DOUBLE_EQ(arrow->yScale, 0.8);
  runTo(200);
  EXPECT_DOUBLE_EQ(arrow->xScale, -1);
  EXPECT_DOUBLE_EQ(arrow->yScale, 1);
  // The horizontal scale stays at or below -0.8 throughout, so the arrow does not flip over on the
  // way.
  EXPECT_DOUBLE_EQ(*std::max_element(xs.begin(), xs.end()), -0.8);
}

TEST_F(EffectsTest, NothingIsDeliveredToRemovedObjects) {
  auto lone = tinkerloom::newImageRect(&engine.stage(), "images/button.png", 100, 40);
  auto group = tinkerloom::newGroup(&engine.stage());
  auto picture = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  auto kept = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  auto closedWindow = tinkerloom::newGroup(&engine.stage());
  auto inClosed = tinkerloom::newImageRect(closedWindow.get(), "images/button.png", 100, 40);
  std::vector<Delivery> loneLog, pictureLog, keptLog, closedLog;
  record(*lone, loneLog);
  record(*picture, pictureLog);
  record(*kept, keptLog);
  record(*inClosed, closedLog);
  push(engine, lone);
  push(engine, group);
  push(engine, closedWindow);
  // Removal comes after the push, while the completion is still pending. The local pointers keep
  // the objects alive, so it is their removed state that stops the delivery.
  lone->removeSelf();
  picture->removeSelf();
  // Here an ancestor is removed rather than the picture itself, and the picture must still get
  // nothing.
  closedWindow->removeSelf();
  runTo(400);
  EXPECT_TRUE(loneLog.empty());
  EXPECT_TRUE(pictureLog.empty());
  EXPECT_TRUE(closedLog.empty());
  EXPECT_EQ(keptLog.size(), 1u);
}

TEST_F(EffectsTest, PushAndSlideTweensCarryTheirTagAndPushReturnsItsScaleTween) {
  auto button = tinkerloom::newImageRect(&engine.stage(), "images/button.png", 100, 40);
  const engine::TweenHandle handle = push(engine, button);
  EXPECT_TRUE(engine.transitions().isRunning(handle));
  slide(engine, tinkerloom::newRect(&engine.stage(), 0, 0, 10, 10));
  EXPECT_GT(engine.transitions().runningCount(), 0u);
  // Cancelling by tag leaves no tween running, which proves that push and slide put the tag on all
  // the tweens they started.
  engine.transitions().cancelTag(kEffectTag);
  EXPECT_EQ(engine.transitions().runningCount(), 0u);

  const engine::TweenHandle again = push(engine, button);
  // The handle stands for the shrinking half only: after 150 ms it has ended at 0.9, and the way
  // back is a separate tween.
  runTo(engine.now() + 150);
  EXPECT_FALSE(engine.transitions().isRunning(again));
  EXPECT_DOUBLE_EQ(button->xScale, 0.9);
}

TEST_F(EffectsTest, EveryEffectNeedsATarget) {
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"push", [&] { push(engine, nullptr); }},
      {"_bounce", [&] { _bounce(engine, nullptr); }},
      {"flutter", [&] { flutter(engine, nullptr); }},
      {"slide", [&] { slide(engine, nullptr); }},
      {"embed", [&] { embed(engine, nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "For transitions display object is expected");
    }
  }
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { ScreenPictures().blur(engine, nullptr); }, [&] { blurOut(engine, nullptr); },
           [&] { ScreenPictures().blurProxy(engine, nullptr, [] {}); }}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Group for inserting is expected");
    }
  }
}

// ---- the other effects

TEST_F(EffectsTest, BounceSwingsByHalvingAmountsAndReportsItsStartAndEnd) {
  auto group = tinkerloom::newGroup(&engine.stage());
  auto face = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  std::vector<std::pair<engine::DisplayObject*, double>> starts, ends;
  BounceParams p;
  p.delay = 50;
  p.onStart = [&](engine::DisplayObject& o) { starts.emplace_back(&o, engine.now()); };
  p.onComplete = [&](engine::DisplayObject& o) { ends.emplace_back(&o, engine.now()); };
  _bounce(engine, group, p);
  // The delay once, then four steps of 100 ms, each ending on its value.
  const std::vector<std::pair<double, double>> stepEnds = {
      {0.9, 9}, {1.1, 11}, {0.95, 9.5}, {1.025, 10.25}};
  for (size_t i = 0; i < stepEnds.size(); ++i) {
    SCOPED_TRACE(i);
    // Step i ends at 50 + 100 × (i + 1), so the first ends at 150 and the last at 450.
    runTo(150 + 100.0 * i);
    EXPECT_NEAR(group->xScale, stepEnds[i].first, 1e-9);
    EXPECT_NEAR(face->fillEffect.angle, stepEnds[i].second, 1e-9);
    EXPECT_EQ(ends.size(), i == 3 ? 1u : 0u);
  }
  runTo(1000);
  // The effect does not return to 1: the group keeps the scale of its last swing.
  EXPECT_NEAR(group->xScale, 1.025, 1e-9);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].first, group.get());
  EXPECT_DOUBLE_EQ(starts[0].second, 50);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].first, group.get());
  // The delay counts once, not per step: 50 + 4 × 100 = 450.
  EXPECT_DOUBLE_EQ(ends[0].second, 450);
  EXPECT_DOUBLE_EQ(group->yScale, group->xScale);
}

TEST_F(EffectsTest, FlutterSwingsFiveTimesAndStaysTurnedALittle) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // The starting side comes from the engine's random generator, so a fixed seed makes each round
    // repeatable.
    engine.random().seed(seed);
    auto leaf = tinkerloom::newImageRect(&engine.stage(), "images/leaf.png", 20, 20);
    auto& angles = trace([&] { return leaf->rotation; });
    const double start = engine.now();
    flutter(engine, leaf);
    runTo(start + 1500);
    EXPECT_EQ(engine.transitions().runningCount(), 0u);
    // The first sampled frame reveals which way this seed turned, and the expected values are
    // mirrored to match.
    const double direction = angles[1] > 0 ? 1 : -1;
    // Each swing is -0.4 times the one before: 0.5, -0.2, 0.08, -0.032, 0.0128. The last value
    // remains as the final rotation.
    const std::vector<double> expected = {0.5, -0.2, 0.08, -0.032, 0.0128};
    const auto points = turningPoints(angles);
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(points[i], expected[i] * direction, 1e-12);
    leaf->removeSelf();
  }
}

TEST_F(EffectsTest, FlutterStartsEitherWay) {
  int right = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    engine.random().seed(seed);
    auto leaf = tinkerloom::newRect(&engine.stage(), 0, 0, 5, 5);
    flutter(engine, leaf);
    engine.runFrame();
    // The comparison adds 1 for a leaf that starts to the right and 0 otherwise.
    right += leaf->rotation > 0;
    leaf->removeSelf();
  }
  // The limits are wide on purpose: they show that both directions occur among 40 seeds, not that
  // the split is even.
  EXPECT_GT(right, 5);
  EXPECT_LT(right, 35);
}

TEST_F(EffectsTest, SlideGoesRightAndBackAndCompletesTheTargetAndFirstChild) {
  auto group = tinkerloom::newGroup(&engine.stage());
  group->x = 40;
  auto first = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  auto second = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  std::vector<Delivery> groupLog, firstLog, secondLog;
  record(*group, groupLog);
  record(*first, firstLog);
  record(*second, secondLog);
  // Locked by hand, because slide itself sets no lock; its completion nevertheless clears this
  // one.
  setLocked(*first, true);
  auto& xs = trace([&] { return group->x; });
  slide(engine, group);
  EXPECT_TRUE(isLocked(*first));
  EXPECT_FALSE(isLocked(*second));  // slide never locks
  runTo(300);
  EXPECT_DOUBLE_EQ(group->x, 40);
  // The group starts at 40 rather than 0, so a peak of 50 shows a move of 10 relative to its
  // place.
  EXPECT_DOUBLE_EQ(*std::max_element(xs.begin(), xs.end()), 50);
  ASSERT_EQ(groupLog.size(), 1u);
  EXPECT_EQ(groupLog[0].target, group.get());
  ASSERT_EQ(firstLog.size(), 1u);
  EXPECT_EQ(firstLog[0].phase, Phase::Completed);
  EXPECT_FALSE(firstLog[0].lockedThen);
  // Only the group and its first child are told. This differs from push, where each child with a
  // handler gets the event.
  EXPECT_TRUE(secondLog.empty());
}

TEST_F(EffectsTest, EmbedPressesDownAndBackAndCompletesAfterTwiceItsTime) {
  auto group = tinkerloom::newGroup(&engine.stage());
  group->y = 100;
  auto face = tinkerloom::newImageRect(group.get(), "images/button.png", 100, 40);
  std::vector<Delivery> log;
  record(*face, log);
  auto& ys = trace([&] { return group->y; });
  EmbedParams p;
  embed(engine, group, p);
  EXPECT_TRUE(isLocked(*face));
  // The default step is 100 ms, so nothing may be delivered before 2 × 100.
  runTo(199);
  EXPECT_TRUE(log.empty());
  runTo(200);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_FALSE(log[0].lockedThen);
  EXPECT_DOUBLE_EQ(group->y, 100);
  // The group dips by 5 from its own position of 100 and is back there when the event arrives.
  EXPECT_DOUBLE_EQ(*std::max_element(ys.begin(), ys.end()), 105);
}

// ---- screen blur

// A renderer whose every frame is a fixed picture.
class PictureRenderer : public engine::Renderer {
 public:
  explicit PictureRenderer(engine::CapturedImage picture) : picture_(std::move(picture)) {}
  void render(const engine::Group&) override { ++renders; }
  // Returns a copy, so blurring the result cannot change the picture that the next capture gets.
  engine::CapturedImage capture() override { return ++captures, picture_; }
  bool saveCapture(const std::string&, double) override { return false; }
  int renders = 0, captures = 0;

 private:
  engine::CapturedImage picture_;
};

// An opaque black frame with a white 5 × 5 square centred on (cx, cy).
engine::CapturedImage whiteSquareOnBlack(int w, int h, int cx, int cy) {
  engine::CapturedImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
  // Pixels are four bytes in the order red, green, blue, alpha, so each fourth byte starting at 3
  // makes the frame opaque.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  // The centre must lie at least two pixels inside the frame, since the square is written without
  // clipping.
  for (int y = cy - 2; y <= cy + 2; ++y) {
    for (int x = cx - 2; x <= cx + 2; ++x) {
      const size_t at = (static_cast<size_t>(y) * w + x) * 4;
      image.rgba[at] = image.rgba[at + 1] = image.rgba[at + 2] = 255;
    }
  }
  return image;
}

class BlurTest : public EffectsTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("brind-effects-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    pictures.emplace(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::optional<ScreenPictures> pictures;
};

TEST(BlurPixels, SpreadsTwelvePixelsEachWayAndKeepsFlatAreas) {
  // A white 5 × 5 square at (18..22, 13..17) on black.
  auto image = whiteSquareOnBlack(41, 31, 20, 15);
  blurPixels(image);
  auto red = [&](int x, int y) { return image.rgba[(static_cast<size_t>(y) * 41 + x) * 4]; };
  // The kernel is 25 pixels wide and the square covers 5 of them in each direction, so the centre
  // is 255 × 5/25 × 5/25 = 10.2.
  EXPECT_NEAR(red(20, 15), 255 * 5 / 25.0 * 5 / 25.0, 1.5);
  // The square ends at column 22, so light reaches column 34 and column 35 stays black; the other
  // three sides are checked the same way.
  EXPECT_GT(red(22 + 12, 15), 0);
  EXPECT_EQ(red(22 + 13, 15), 0);
  EXPECT_GT(red(18 - 12, 15), 0);
  EXPECT_EQ(red(18 - 13, 15), 0);
  EXPECT_GT(red(20, 17 + 12), 0);
  EXPECT_EQ(red(20, 13 - 13), 0);
  EXPECT_EQ(image.rgba[3], 255);  // opaque stays opaque

  // A uniform picture must come out unchanged up to its borders, so pixels near an edge may not be
  // darkened by what lies outside.
  engine::CapturedImage grey{30, 30, std::vector<uint8_t>(30 * 30 * 4, 128)};
  blurPixels(grey);
  EXPECT_TRUE(std::all_of(grey.rgba.begin(), grey.rgba.end(), [](uint8_t v) { return v == 128; }));
}

TEST(BlurPixels, RowsSpreadAsFarAsTheKernel) {
  // A white column: after blurring, exactly 25 columns are lit.
  engine::CapturedImage image{60, 4, std::vector<uint8_t>(60 * 4 * 4, 0)};
  for (int y = 0; y < 4; ++y)
    for (int c = 0; c < 4; ++c) image.rgba[(static_cast<size_t>(y) * 60 + 30) * 4 + c] = 255;
  blurPixels(image);
  int lit = 0;
  // Looks at row 1 alone, whose first pixel is number 60.
  for (int x = 0; x < 60; ++x) lit += image.rgba[(60 + x) * 4] > 0;
  EXPECT_EQ(lit, 25);
  // One white pixel among 25 gives 10.2. The column is white over its full height, so the vertical
  // pass takes nothing away. A flat kernel of width 25 has a sigma of the square root of (625 - 1)
  // / 12, about 7.21.
  EXPECT_NEAR(image.rgba[(60 + 30) * 4], 255 / 25.0, 1.5);
  // That spread, as a live filter's sigma, is the 25-wide flat kernel's.
  EXPECT_NEAR(blurSigmaPixels(), std::sqrt((25.0 * 25 - 1) / 12), 0.01);
}

TEST_F(BlurTest, BitmapsAreWrittenBottomUpWithPaddedRows) {
  engine::CapturedImage image{3, 2, {}};
  // The red channel holds the pixel's number, so the checks below can tell which pixel was written
  // where.
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {uint8_t(i), 10, 20, 255});
  const auto path = folder / "out.bmp";
  ASSERT_TRUE(writeBmp(image, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Three pixels take 9 bytes, padded to 12 because BMP rows are multiples of four. With the
  // 54-byte header and two rows the file has 78 bytes.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  EXPECT_EQ(bytes[0], 'B');
  // In the BMP header the width is at byte 18, the height at 22 and the bits per pixel at 28.
  EXPECT_EQ(bytes[18], 3);
  EXPECT_EQ(bytes[22], 2);
  EXPECT_EQ(bytes[28], 24);
  // The bottom row (pixels 3..5) comes first, each pixel blue-green-red.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 57)),
            (std::vector<uint8_t>{20, 10, 3}));
  EXPECT_EQ(bytes[54 + 12 + 2], 0);  // top row, first pixel's red
  // A missing directory is not created; the failure is reported through the return value.
  EXPECT_FALSE(writeBmp(image, folder / "missing" / "out.bmp"));
}

TEST_F(BlurTest, BlurFadesInABakedPictureOfTheScreen) {
  PictureRenderer renderer(whiteSquareOnBlack(64, 36, 32, 18));
  engine.renderer = &renderer;
  auto window = tinkerloom::newGroup(&engine.stage());
  auto holder = pictures->blur(engine, window, 200);
  ASSERT_EQ(holder->parent(), window.get());
  ASSERT_EQ(holder->numChildren(), 1u);
  auto* picture = dynamic_cast<engine::Image*>(holder->child(0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->fillEffect.type, engine::FillEffect::Type::None);
  EXPECT_DOUBLE_EQ(picture->x, engine.content().width / 2);
  EXPECT_DOUBLE_EQ(picture->y, engine.content().height / 2);
  EXPECT_DOUBLE_EQ(picture->width(), engine.content().width);
  EXPECT_DOUBLE_EQ(picture->alpha, 0);
  ASSERT_TRUE(std::filesystem::exists(picture->file()));
  // The file holds the blurred frame: the white pixel is spread out.
  std::ifstream in(picture->file(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t rowBytes = 64 * 3;
  const size_t centre = 54 + (35 - 18) * rowBytes + 32 * 3;
  EXPECT_NEAR(bytes[centre], 10, 1.5);
  EXPECT_GT(bytes[centre + 3 * 10], 0);
  EXPECT_EQ(bytes[centre + 3 * 15], 0);
  runTo(200);
  EXPECT_DOUBLE_EQ(picture->alpha, 1);
}

TEST_F(BlurTest, BlurOutFadesAndRemoves) {
  auto layer = tinkerloom::newGroup(&engine.stage());
  blurOut(engine, layer, 100);
  runTo(50);
  // Halfway through, the layer is partly transparent and still in place; removal waits for the end
  // of the fade.
  EXPECT_GT(layer->alpha, 0);
  EXPECT_LT(layer->alpha, 1);
  runTo(100);
  EXPECT_TRUE(layer->isRemoved());
  EXPECT_EQ(layer->parent(), nullptr);
}

TEST_F(BlurTest, BlurProxyFadesALiveBlurThenSwapsInAPlainPicture) {
  PictureRenderer renderer(whiteSquareOnBlack(64, 36, 32, 18));
  engine.renderer = &renderer;
  auto window = tinkerloom::newGroup(&engine.stage());
  int calls = 0;
  pictures->blurProxy(engine, window, [&] { ++calls; });
  ASSERT_EQ(window->numChildren(), 1u);
  auto* holder = dynamic_cast<engine::Group*>(window->child(0));
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->numChildren(), 1u);
  auto* live = holder->child(0);
  EXPECT_EQ(live->fillEffect.type, engine::FillEffect::Type::Blur);
  EXPECT_NEAR(live->fillEffect.blurSize, blurSigmaPixels() / engine.content().scale, 1e-9);
  EXPECT_DOUBLE_EQ(live->alpha, 0);
  runTo(299);
  EXPECT_EQ(calls, 0);
  runTo(300);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(renderer.captures, 2);
  ASSERT_EQ(holder->numChildren(), 1u);
  EXPECT_NE(holder->child(0), live);
  EXPECT_EQ(holder->child(0)->fillEffect.type, engine::FillEffect::Type::None);
  EXPECT_DOUBLE_EQ(holder->child(0)->alpha, 1);
}

TEST_F(BlurTest, WithoutARendererThereIsNoPictureButTheFlowGoesOn) {
  auto window = tinkerloom::newGroup(&engine.stage());
  auto holder = pictures->blur(engine, window, 100);
  EXPECT_EQ(holder->parent(), window.get());
  EXPECT_EQ(holder->numChildren(), 0u);
  int calls = 0;
  pictures->blurProxy(engine, window, [&] { ++calls; });
  runTo(300);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tinkerloom
