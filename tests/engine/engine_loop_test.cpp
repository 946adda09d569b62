// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"

namespace stack_trace_test {

// A caller frame every build keeps: outside any anonymous namespace so the
// program exports its name, never inlined, and the call is not its last act,
// so it cannot become a tail call.
[[gnu::noinline]] void runFrameFromTest(engine::Engine& engine) {
  engine.runFrame();
  // Emits no instruction, but the compiler may not drop it, so something remains to be done after
  // the call.
  asm volatile("" ::: "memory");
}

}  // namespace stack_trace_test

namespace engine {
namespace {

// The scale is the short side divided by 768, and the long side is divided by that scale: 1080 /
// 768 = 1.40625 and 1920 / 1.40625 = 1365.33. The content then fills the window and no offset is
// left.
TEST(ContentArea, ShortSideIs768AndTheLongSideFollowsTheWindow) {
  struct Case {
    int pixelWidth, pixelHeight;
    double width, height, scale;
  };
  const Case cases[] = {
      {1024, 768, 1024, 768, 1},
      {1920, 1080, 1365.3333333333333, 768, 1.40625},
      {2048, 1536, 1024, 768, 2},
  };
  for (const auto& c : cases) {
    ContentArea area = ContentArea::forWindow(c.pixelWidth, c.pixelHeight);
    EXPECT_NEAR(area.width, c.width, 1e-9) << c.pixelWidth << "x" << c.pixelHeight;
    EXPECT_NEAR(area.height, c.height, 1e-9) << c.pixelWidth << "x" << c.pixelHeight;
    EXPECT_NEAR(area.scale, c.scale, 1e-12);
    EXPECT_NEAR(area.offsetX, 0, 1e-9);
    EXPECT_NEAR(area.offsetY, 0, 1e-9);
    EXPECT_EQ(area.longSidePixels(), std::max(c.pixelWidth, c.pixelHeight));
  }
}

// The screens are laid out in landscape: a portrait window still gets a content
// area 768 high whose width is the long side, letterboxed above and below.
TEST(ContentArea, APortraitWindowShowsTheLandscapeContentLetterboxed) {
  ContentArea area = ContentArea::forWindow(768, 1024);
  EXPECT_DOUBLE_EQ(area.width, 1024);
  EXPECT_DOUBLE_EQ(area.height, 768);
  EXPECT_DOUBLE_EQ(area.scale, 0.75);
  EXPECT_DOUBLE_EQ(area.offsetX, 0);
  // The content is 768 * 0.75 = 576 pixels high, which leaves 448 of the 1024, half above and half
  // below: 224.
  EXPECT_DOUBLE_EQ(area.offsetY, (1024 - 768 * 0.75) / 2);
  EXPECT_EQ(area.longSidePixels(), 1024);
}

// The content size is set when the engine is made, and a resize changes just the scale and the
// offsets. At 1920 x 1080 the smaller of 1920 / 1024 and 1080 / 768 wins, 1.40625; the content is
// then 1440 pixels wide and each bar is (1920 - 1440) / 2 = 240.
TEST(ContentArea, ResizedWindowLetterboxesTheFixedContent) {
  Engine engine(Engine::ClockMode::Manual, 1024, 768);
  struct Case {
    int pixelWidth, pixelHeight;
    double scale, offsetX, offsetY;
  };
  const Case cases[] = {
      {1920, 1080, 1.40625, 240, 0},  // bars left and right
      {1024, 1024, 1, 0, 128},        // bars above and below
      {512, 384, 0.5, 0, 0},
  };
  for (const auto& c : cases) {
    engine.setWindowPixelSize(c.pixelWidth, c.pixelHeight);
    const ContentArea& area = engine.content();
    EXPECT_DOUBLE_EQ(area.width, 1024);
    EXPECT_DOUBLE_EQ(area.height, 768);
    EXPECT_DOUBLE_EQ(area.scale, c.scale);
    EXPECT_DOUBLE_EQ(area.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(area.offsetY, c.offsetY);
    auto [px, py] = area.contentToWindow(512, 384);  // the centre stays the centre
    EXPECT_DOUBLE_EQ(px, c.pixelWidth / 2.0);
    EXPECT_DOUBLE_EQ(py, c.pixelHeight / 2.0);
    // The inner corner of the bars is where the content begins.
    auto [cx, cy] = area.windowToContent(c.offsetX, c.offsetY);
    EXPECT_NEAR(cx, 0, 1e-9);
    EXPECT_NEAR(cy, 0, 1e-9);
  }
}

TEST(Clock, AdvanceRunsWholeFrames) {
  Engine engine;
  // At 60 frames a second, 200 ms are exactly 12 frames; rounding must not add a thirteenth.
  engine.advance(200);
  EXPECT_EQ(engine.frameCount(), 12u);
  EXPECT_EQ(engine.now(), 200.0);  // exactly, not a sum of sixtieths
  engine.advance(1);               // less than a frame still runs one
  EXPECT_EQ(engine.frameCount(), 13u);
  engine.advance(0);
  EXPECT_EQ(engine.frameCount(), 13u);
  engine.advance(1000 * 60);
  // A minute adds 3600 frames to the 13 already run. Time comes from the frame count, so the
  // comparison can be exact even after thousands of frames.
  EXPECT_EQ(engine.now(), 1000.0 * 60 + 1000.0 * 13 / 60);
}

// Notes each render call in a log that the test owns and other handlers write to, which shows
// where drawing falls among them. It holds a reference, so the log has to outlive it.
class RecordingRenderer : public Renderer {
 public:
  explicit RecordingRenderer(std::vector<std::string>& log) : log_(log) {}
  void render(const Group&) override { log_.push_back("render"); }
  CapturedImage capture() override { return {}; }
  bool saveCapture(const std::string&, double) override { return false; }

 private:
  std::vector<std::string>& log_;
};

// Everything here is due in the same frame: 1 ms is less than a frame for both the timer and the
// tween. The work is posted before the touch is injected and still runs after it, so the order
// comes from the frame's stages and not from the order of the calls.
TEST(Frame, InputThenTimersThenTweensThenEnterFrameThenRender) {
  Engine engine;
  std::vector<std::string> log;
  RecordingRenderer renderer(log);
  engine.renderer = &renderer;
  auto rect = newRect(&engine.stage(), 100, 100, 50, 50);
  rect->addTouchListener([&](TouchEvent&) { return log.push_back("touch"), true; });
  engine.performWithDelay(1, [&](const TimerEvent&) { log.push_back("timer"); });
  TweenOptions o;
  o.time = 1;
  o.onComplete = [&](DisplayObject&) { log.push_back("tween"); };
  engine.to(rect, {{"x", 0}}, o);
  engine.addEnterFrameListener([&](double) { log.push_back("enterFrame"); });
  engine.post([&] { log.push_back("posted"); });
  engine.injectTouch(TouchEvent::Phase::Began, 100, 100);
  engine.runFrame();
  EXPECT_EQ(
      log, (std::vector<std::string>{"touch", "posted", "timer", "tween", "enterFrame", "render"}));
}

TEST(Frame, WorkStartedInAHandlerIsTimedFromThatFrame) {
  Engine engine;
  auto rect = newRect(&engine.stage(), 100, 100, 50, 50);
  double firedAt = -1;
  rect->addTouchListener([&](TouchEvent&) {
    engine.performWithDelay(300, [&](const TimerEvent& e) { firedAt = e.time; });
    return true;
  });
  // Six frames pass first, so that engine time is no longer zero and a timer wrongly counted from
  // the start would fire too early.
  engine.advance(100);
  engine.injectTouch(TouchEvent::Phase::Ended, 100, 100);
  engine.advance(1000);
  // The touch is handled in frame 7; the timer fires 300 ms = 18 frames later.
  EXPECT_DOUBLE_EQ(firedAt, 25 * 1000.0 / 60);
}

TEST(Frame, ListenersRemovedDuringTheFrameAreNotCalled) {
  Engine engine;
  int second = 0;
  int secondId = 0;
  // Reads secondId when it runs, by which time it has been assigned. In the first frame the second
  // listener is still waiting its turn and must be skipped; in later frames the id is already gone
  // and removing it again does nothing.
  engine.addEnterFrameListener([&](double) { engine.removeEnterFrameListener(secondId); });
  secondId = engine.addEnterFrameListener([&](double) { ++second; });
  engine.advance(100);
  EXPECT_EQ(second, 0);
}

TEST(Frame, PlayingSpritesAnimateWithTheClock) {
  Engine engine;
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->frames.assign(4, SpriteFrame{0, 0, 10, 10});
  auto sprite = newSprite(&engine.stage(), sheet, {SpriteSequence{"run", 1, 4, {}, 400, 0}});
  sprite->play();
  // Each frame lasts 100 ms, so 200 ms is the very moment the third begins; a boundary belongs to
  // the frame that starts there.
  engine.advance(200);
  EXPECT_EQ(sprite->frameInSequence(), 3);
}

TEST(Posting, WorkFromAnotherThreadRunsOnTheEventThreadAtTheNextFrame) {
  Engine engine;
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  auto post = engine.poster();
  std::thread worker([&] { post([&] { ranOn = std::this_thread::get_id(), ran = true; }); });
  // With the worker finished, the check below cannot pass merely because the post had not happened
  // yet.
  worker.join();
  EXPECT_FALSE(ran);  // nothing runs outside a frame
  engine.runFrame();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The poster may be kept by a thread that finishes late, so it has to notice that the engine is
// gone and drop the work.
TEST(Posting, APosterOutlivingItsEngineIsHarmless) {
  std::function<void(std::function<void()>)> post;
  {
    Engine engine;
    post = engine.poster();
  }
  bool ran = false;
  post([&] { ran = true; });
  EXPECT_FALSE(ran);
}

// Each way a handler can fail inside the loop.
struct ErrorSource {
  const char* name;
  std::function<void(Engine&)> arm;
};

// Gives one entry for each kind of handler. arm sets up the failure on a fresh engine, and the
// error comes out once frames run. The lambdas copy boom, because they are called after this
// function has returned.
std::vector<ErrorSource> errorSources() {
  auto boom = [] { throw std::runtime_error("boom"); };
  return {
      {"timer", [=](Engine& e) { e.performWithDelay(10, [=](const TimerEvent&) { boom(); }); }},
      {"tween completion",
       [=](Engine& e) {
         TweenOptions o;
         o.time = 10;
         o.onComplete = [=](DisplayObject&) { boom(); };
         e.to(newRect(&e.stage(), -500, -500, 1, 1), {{"x", 1}}, o);
       }},
      {"tween start",
       [=](Engine& e) {
         TweenOptions o;
         o.onStart = [=](DisplayObject&) { boom(); };
         e.to(newRect(&e.stage(), -500, -500, 1, 1), {{"x", 1}}, o);
       }},
      {"enter frame",
       [=](Engine& e) {
         // An enter-frame listener runs in each frame and would report an error each time. The
         // flag makes it throw once, so that the test can expect exactly one error from any
         // source.
         e.addEnterFrameListener([=, once = true](double) mutable {
           if (std::exchange(once, false)) boom();
         });
       }},
      {"posted work", [=](Engine& e) { e.post(boom); }},
      {"key",
       [=](Engine& e) {
         e.addKeyListener([=](const KeyEvent&) -> bool {
           boom();
           return true;
         });
         e.injectKey("escape");
       }},
      {"touch",
       [=](Engine& e) {
         newRect(&e.stage(), 10, 10, 20, 20)->addTouchListener([=](TouchEvent&) -> bool {
           boom();
           return true;
         });
         e.injectTouch(TouchEvent::Phase::Began, 10, 10);
       }},
      {"tap",
       [=](Engine& e) {
         newRect(&e.stage(), 10, 10, 20, 20)->addTapListener([=](TapEvent&) -> bool {
           boom();
           return true;
         });
         e.injectTap(10, 10);
       }},
      {"runtime touch",
       [=](Engine& e) {
         e.addRuntimeTouchListener([=](TouchEvent&) -> bool {
           boom();
           return true;
         });
         e.injectTouch(TouchEvent::Phase::Began, 10, 10);
       }},
      {"typed text",
       [=](Engine& e) {
         e.setTextSink([=](const std::string&) { boom(); });
         e.injectText("x");
       }},
  };
}

TEST(UnhandledErrors, AHandledErrorLetsTheLoopGoOn) {
  for (const auto& source : errorSources()) {
    Engine engine;
    std::vector<UnhandledError> seen;
    int fatal = 0;
    engine.setUnhandledErrorListener([&](const UnhandledError& e) {
      seen.push_back(e);
      return true;
    });
    engine.setFatalHandler([&](const UnhandledError&) { ++fatal; });
    bool later = false;
    source.arm(engine);
    // Falls due well after each failure, so it fires only if the loop has survived it.
    engine.performWithDelay(100, [&](const TimerEvent&) { later = true; });
    engine.advance(200);
    ASSERT_EQ(seen.size(), 1u) << source.name;
    EXPECT_EQ(seen[0].message, "boom") << source.name;
    EXPECT_FALSE(seen[0].stackTrace.empty()) << source.name;
    EXPECT_EQ(fatal, 0) << source.name;
    EXPECT_TRUE(later) << source.name;
  }
}

// The trace is taken where the error was caught and names the frames below
// that point which the build keeps. An optimised build may inline an engine
// function or leave it by a tail call (runFrame into stepFrame), so the test
// asks for an engine frame by its class and for a caller frame that survives
// in every build: runFrameFromTest below.
TEST(UnhandledErrors, TheStackTraceNamesItsFrames) {
  Engine engine;
  std::string trace;
  engine.setUnhandledErrorListener([&](const UnhandledError& e) {
    trace = e.stackTrace;
    return true;
  });
  engine.post([] { throw std::runtime_error("boom"); });
  // Called through the helper because the test body lies in an anonymous namespace and so has no
  // exported name for the trace to show.
  stack_trace_test::runFrameFromTest(engine);
  EXPECT_NE(trace.find("stack_trace_test::runFrameFromTest(engine::Engine&)"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("engine::Engine::"), std::string::npos) << trace;
  // The function that takes the trace leaves itself out.
  EXPECT_EQ(trace.find("currentStackTrace"), std::string::npos) << trace;
}

TEST(UnhandledErrors, AnUnhandledErrorGoesToTheFatalHandler) {
  // Having no listener and having one that returns false must come to the same thing.
  for (bool withListener : {false, true}) {
    Engine engine;
    std::vector<std::string> fatal;
    if (withListener) engine.setUnhandledErrorListener([](const UnhandledError&) { return false; });
    engine.setFatalHandler([&](const UnhandledError& e) { fatal.push_back(e.message); });
    engine.post([] { throw std::runtime_error("not dealt with"); });
    // Both pieces of work run in one frame, so each is guarded on its own: the first failure does
    // not cost the second its turn. A thrown int has no message, hence the fixed text.
    engine.post([] { throw 42; });  // not even an exception class
    engine.runFrame();
    EXPECT_EQ(fatal, (std::vector<std::string>{"not dealt with", "unknown error"})) << withListener;
  }
}

// The fatal message has to carry both texts, or the error that started it all would be hidden by
// the one in the listener.
TEST(UnhandledErrors, AFailingErrorListenerCountsAsUnhandled) {
  Engine engine;
  std::string fatal;
  engine.setUnhandledErrorListener(
      [](const UnhandledError&) -> bool { throw std::runtime_error("listener broke"); });
  engine.setFatalHandler([&](const UnhandledError& e) { fatal = e.message; });
  engine.post([] { throw std::runtime_error("first"); });
  engine.runFrame();
  EXPECT_NE(fatal.find("first"), std::string::npos);
  EXPECT_NE(fatal.find("listener broke"), std::string::npos);
}

TEST(UnhandledErrorsDeathTest, ByDefaultTheGameStopsWithAnError) {
  // This style starts the test program afresh for the child process instead of running on in a
  // forked copy, which suits a program whose other tests start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Engine engine;
        engine.post([] { throw std::runtime_error("fatal boom"); });
        engine.runFrame();
      },
      ::testing::ExitedWithCode(1), "fatal boom");
}

// Counts pauses and resumes of the whole sound output and answers the rest with neutral values.
class CountingAudio : public Audio {
 public:
  int pauses = 0, resumes = 0;
  AudioHandle loadSound(const std::string&) override { return {}; }
  AudioHandle loadStream(const std::string&) override { return {}; }
  void dispose(AudioHandle) override {}
  int play(AudioHandle, PlayOptions) override { return 0; }
  void stop(int) override {}
  void rewind(AudioHandle) override {}
  void setVolume(double, int) override {}
  double volume(int) const override { return 1; }
  bool isPlaying(int) const override { return false; }
  void pauseAll() override { ++pauses; }
  void resumeAll() override { ++resumes; }
};

TEST(Suspension, TimeTimersTweensAndMusicStopAndResumeWhereTheyWere) {
  Engine engine;
  CountingAudio audio;
  engine.audio = &audio;
  auto rect = newRect(&engine.stage(), 0, 0, 10, 10);
  TweenOptions o;
  o.time = 200;
  engine.to(rect, {{"x", 200}}, o);
  bool fired = false;
  engine.performWithDelay(300, [&](const TimerEvent&) { fired = true; });
  int enterFrames = 0;
  engine.addEnterFrameListener([&](double) { ++enterFrames; });

  engine.advance(100);
  engine.suspend();
  engine.suspend();  // twice: still one pause
  double x = rect->x;
  int framesBefore = enterFrames;
  // While suspended, 5000 ms must leave the clock, the tween, the timer and the listeners
  // untouched.
  engine.advance(5000);
  EXPECT_EQ(engine.now(), 100.0);
  EXPECT_EQ(rect->x, x);
  EXPECT_FALSE(fired);
  EXPECT_EQ(enterFrames, framesBefore);
  EXPECT_EQ(audio.pauses, 1);

  engine.resume();
  EXPECT_EQ(audio.resumes, 1);
  // The tween had 100 ms left and ends here. The timer has seen 200 of its 300 ms and needs the
  // next advance.
  engine.advance(100);
  EXPECT_EQ(rect->x, 200);
  EXPECT_FALSE(fired);
  engine.advance(100);
  EXPECT_TRUE(fired);
}

// If posted work waited for the end of the suspension, a resume that is itself posted could never
// run.
TEST(Suspension, InputAndPostedWorkStillArriveWhileSuspended) {
  Engine engine;
  engine.suspend();
  engine.post([&] { engine.resume(); });  // e.g. the window regains focus
  engine.runFrame();
  EXPECT_FALSE(engine.isSuspended());
}

TEST(Suspension, FramesAreStillDrawnWhileNothingMoves) {
  // A window that lost its focus is often still seen: the pause screen put up
  // as it went must reach it, and so must what an uncovered window lost.
  Engine engine;
  std::vector<std::string> log;
  RecordingRenderer renderer(log);
  engine.renderer = &renderer;
  engine.addSuspendListener([&](bool suspended) {
    // Added from inside suspend, before the next frame, as a pause screen would be.
    if (suspended) newRect(&engine.stage(), 0, 0, 100, 100);
  });
  engine.runFrame();
  engine.suspend();
  // Drops the entry of the frame drawn before the suspension.
  log.clear();
  engine.runFrame();
  engine.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"render", "render"}));
  EXPECT_EQ(engine.frameCount(), 1u) << "a suspended frame is not counted as game time";
}

TEST(Suspension, RealClockLeavesTheSuspendedTimeOut) {
  // Taken before the engine exists, so the real time measured below covers at least the engine's
  // whole life. The sleep lasts 100 ms or longer, which makes the limit hold on a slow machine
  // too.
  auto before = std::chrono::steady_clock::now();
  Engine engine(Engine::ClockMode::Real);
  engine.runFrame();
  engine.suspend();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  engine.resume();
  engine.runFrame();
  double realMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  // At least the 100 ms spent suspended are missing from engine time.
  EXPECT_LE(engine.now(), realMs - 100);
  EXPECT_GE(engine.now(), 0);
}

TEST(Suspension, ListenersHearEachChangeOnce) {
  Engine engine;
  std::vector<bool> heard;
  const int id = engine.addSuspendListener([&](bool suspended) { heard.push_back(suspended); });
  engine.suspend();
  engine.suspend();
  engine.resume();
  engine.removeSuspendListener(id);
  // Nobody is listening by now, so this change is not recorded.
  engine.suspend();
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// Unlike a suspension, a hold lets the clock run on. Timers and tweens therefore cannot simply
// compare their start with the engine's time; the time spent held has to be left out of their
// count.
TEST(Holding, TimersTweensSpritesAndSoundWaitWhileInputAndTimeGoOn) {
  Engine engine;
  CountingAudio audio;
  engine.audio = &audio;
  auto rect = newRect(&engine.stage(), 0, 0, 10, 10);
  TweenOptions o;
  o.time = 200;
  engine.to(rect, {{"x", 200}}, o);
  bool fired = false;
  engine.performWithDelay(300, [&](const TimerEvent&) { fired = true; });
  int enterFrames = 0;
  engine.addEnterFrameListener([&](double) { ++enterFrames; });
  std::vector<std::string> keys;
  engine.addKeyListener([&](const KeyEvent& k) { return keys.push_back(k.name), true; });

  engine.advance(100);
  engine.hold();
  // Holds are not counted: the single release below ends both, and the sound was paused once.
  engine.hold();
  const double x = rect->x;
  const int framesBefore = enterFrames;
  engine.advance(5000);
  EXPECT_GT(engine.now(), 5000) << "time goes on for input and drawing";
  engine.injectKey("p");
  engine.runFrame();
  EXPECT_EQ(keys, std::vector<std::string>{"p"});
  EXPECT_EQ(rect->x, x);
  EXPECT_FALSE(fired);
  EXPECT_EQ(enterFrames, framesBefore);
  EXPECT_EQ(audio.pauses, 1);

  engine.release();
  EXPECT_EQ(audio.resumes, 1);
  // Of the 300 ms the timer waits, 100 passed before the hold and 100 pass here, so it fires in
  // the next step.
  engine.advance(100);
  EXPECT_EQ(rect->x, 200) << "the tween ends after the 100 ms it had left";
  EXPECT_FALSE(fired);
  engine.advance(100);
  EXPECT_TRUE(fired);
}

// What lets a still window sleep: only a pending timer sets how long; anything
// that runs every frame, posted work, or nothing at all decides it outright.
TEST(Idling, TheLoopMaySleepUntilTheNextTimerAndNotWhileAnythingRunsEachFrame) {
  // The answer is the time the loop may wait. Infinity means until something wakes it, and 0 means
  // that the next frame is wanted at once. A held timer cannot fire, so it gives infinity although
  // it is pending.
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const struct {
    const char* label;
    std::function<void(Engine&)> prepare;
    double due;
  } cases[] = {
      {"nothing pending", [](Engine&) {}, kNever},
      {"a timer", [](Engine& e) { e.performWithDelay(500, [](const TimerEvent&) {}); }, 500},
      {"the nearer of two timers",
       [](Engine& e) {
         e.performWithDelay(900, [](const TimerEvent&) {});
         e.performWithDelay(250, [](const TimerEvent&) {});
       },
       250},
      {"a tween",
       [](Engine& e) {
         TweenOptions o;
         o.time = 200;
         e.to(newRect(&e.stage(), 0, 0, 10, 10), {{"x", 50}}, o);
       },
       0},
      {"a per-frame listener", [](Engine& e) { e.addEnterFrameListener([](double) {}); }, 0},
      {"posted work", [](Engine& e) { e.post([] {}); }, 0},
      {"held with a timer",
       [](Engine& e) {
         e.performWithDelay(500, [](const TimerEvent&) {});
         e.hold();
       },
       kNever},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Engine engine;
    c.prepare(engine);
    EXPECT_DOUBLE_EQ(engine.msUntilDue(), c.due);
  }
  Engine engine;
  engine.performWithDelay(500, [](const TimerEvent&) {});
  engine.advance(200);
  EXPECT_NEAR(engine.msUntilDue(), 300, 1000.0 / 60) << "counted from now";
}

// Hold and suspension are two separate reasons for silence. The sound pauses when the first begins
// and resumes when the last ends, and the two halves of the test end them in either order.
TEST(Holding, SuspendingWhileHeldLeavesTheSoundPausedUntilBothEnd) {
  Engine engine;
  CountingAudio audio;
  engine.audio = &audio;
  engine.hold();
  engine.suspend();
  engine.resume();
  EXPECT_EQ(audio.resumes, 0) << "still held";
  engine.suspend();
  engine.release();
  EXPECT_EQ(audio.resumes, 0) << "still suspended";
  engine.resume();
  EXPECT_EQ(audio.pauses, 1);
  EXPECT_EQ(audio.resumes, 1);
}

TEST(Pointer, MovesReachTheirListenersAndTouchesDoNot) {
  Engine engine;
  std::vector<std::pair<double, double>> moves;
  const int id =
      engine.addPointerMoveListener([&](double x, double y) { moves.emplace_back(x, y); });
  engine.injectPointerMove(10, 20);
  // The tap at (30, 40) must not appear among the moves, and neither must the move injected after
  // the listener was removed.
  engine.injectTap(30, 40);
  engine.runFrame();
  engine.removePointerMoveListener(id);
  engine.injectPointerMove(50, 60);
  engine.runFrame();
  EXPECT_EQ(moves, (std::vector<std::pair<double, double>>{{10, 20}}));
}

// The lower square covers 0 to 100 and the upper one 30 to 70, so (50, 50) lands on the upper and
// (90, 90) on the lower. tapNow delivers both phases before it returns, with no frame in between.
// The finger at (10, 10) still ends on the lower square afterwards, which gives the last entry.
TEST(TapNow, ATapLandsAtOnceAsAFingersWouldWithoutDisturbingARealTouch) {
  Engine engine;
  auto below = newRect(&engine.stage(), 50, 50, 100, 100);
  auto above = newRect(&engine.stage(), 50, 50, 40, 40);
  std::vector<std::string> log;
  below->addTouchListener([&](TouchEvent& e) {
    return log.push_back(std::string("below:") + phaseName(e.phase)), true;
  });
  above->addTouchListener([&](TouchEvent& e) {
    return log.push_back(std::string("above:") + phaseName(e.phase)), true;
  });
  engine.injectTouch(TouchEvent::Phase::Began, 10, 10);  // a real finger, held down
  engine.runFrame();
  engine.tapNow(50, 50, 1000);
  engine.tapNow(90, 90, 1000);
  engine.injectTouch(TouchEvent::Phase::Ended, 10, 10);
  engine.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"below:began", "above:began", "above:ended",
                                           "below:began", "below:ended", "below:ended"}));
}

// The seed fixes the sequence, so finding both 1 and 6 among 50 draws is a repeatable result and
// not luck. Both ends of between can be drawn, while uniform never reaches 1.
TEST(Sources, RandomIsSeedableAndStaysInItsRange) {
  Engine engine;
  engine.random().seed(7);
  std::vector<int64_t> first;
  for (int i = 0; i < 50; ++i) first.push_back(engine.random().between(1, 6));
  engine.random().seed(7);
  std::vector<int64_t> again;
  for (int i = 0; i < 50; ++i) again.push_back(engine.random().between(1, 6));
  EXPECT_EQ(first, again);
  EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 6);
  for (int i = 0; i < 1000; ++i) {
    double u = engine.random().uniform();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
  }
  // A range of one value is allowed; a reversed one is refused.
  EXPECT_EQ(engine.random().between(5, 5), 5);
  EXPECT_THROW(engine.random().between(6, 5), std::invalid_argument);
}

TEST(Sources, WallClockIsInjectable) {
  Engine engine;
  // By default the clock gives seconds since the Unix epoch, unrelated to engine time.
  EXPECT_GT(engine.wallSeconds(), 1600000000);
  engine.setWallClock([] { return int64_t{1234}; });
  EXPECT_EQ(engine.wallSeconds(), 1234);
}

// Listeners are asked in the order they were added. The first returns false and lets the key pass,
// the second stops it; once that one is removed, the key gets through to the third.
TEST(Keys, TheFirstConsumingListenerStopsTheKey) {
  Engine engine;
  std::vector<std::string> log;
  engine.addKeyListener([&](const KeyEvent& k) { return log.push_back("a:" + k.name), false; });
  int b =
      engine.addKeyListener([&](const KeyEvent& k) { return log.push_back("b:" + k.name), true; });
  engine.addKeyListener([&](const KeyEvent& k) { return log.push_back("c:" + k.name), true; });
  engine.injectKey("back");
  engine.runFrame();
  engine.removeKeyListener(b);
  engine.injectKey("escape");
  engine.runFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"a:back", "b:back", "a:escape", "c:escape"}));
}

TEST(Keys, ModifiersTravelWithTheKey) {
  Engine engine;
  std::vector<KeyEvent> seen;
  engine.addKeyListener([&](const KeyEvent& k) { return seen.push_back(k), true; });
  KeyEvent quit;
  quit.name = "q";
  quit.ctrl = true;
  engine.injectKey(quit);
  // Both keys wait in the same frame, so a modifier kept as shared state would leak from the first
  // to the second.
  engine.injectKey("q");
  engine.runFrame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].ctrl);
  EXPECT_FALSE(seen[1].ctrl);
}

TEST(Quit, RunReturnsTheExitCode) {
  Engine engine;
  // Set up beforehand, because run does not return until something has asked to quit.
  engine.performWithDelay(50, [&](const TimerEvent&) { engine.quit(3); });
  EXPECT_EQ(engine.run(), 3);
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace engine

namespace {

// The waker is called on the thread that posts, hence the atomic counter.
std::atomic<int> gWakes{0};
void countWake() {
  ++gWakes;
}

TEST(Idling, WorkPostedFromAnotherThreadWakesTheWaitingLoop) {
  engine::Engine engine(engine::Engine::ClockMode::Manual, 1366, 768);
  engine.setPostWaker(&countWake);
  bool ran = false;
  std::thread replying([post = engine.poster(), &ran] { post([&ran] { ran = true; }); });
  // No frame has run yet, so the wake can only have come from the post itself.
  replying.join();
  EXPECT_EQ(gWakes.load(), 1);
  EXPECT_EQ(engine.msUntilDue(), 0);
  engine.runFrame();
  EXPECT_TRUE(ran);
  // Takes the waker out before the next post; work is still accepted without one, and the count
  // stays at 1.
  engine.setPostWaker(nullptr);
  engine.post([] {});
  EXPECT_EQ(gWakes.load(), 1) << "no waker, no call";
}

}  // namespace
