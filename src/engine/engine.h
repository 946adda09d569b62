// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The event loop: one thread, one clock. A frame runs
//   input events (and work posted from other threads) → due timers → tweens →
//   enter-frame listeners → render.
// The clock is real (monotonic) or manual; in manual mode advance(ms) runs
// whole frames of 1000/60 ms, which is how tests and headless runs move time.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/listener_list.h"
#include "engine/services.h"
#include "engine/timers.h"
#include "engine/transitions.h"

namespace engine {

// 768 content units on the short side, the long side by the window's
// proportions and always the width (landscape); the content is letterboxed
// and centred in the window.
struct ContentArea {
  double width = 1024, height = 768;  // content units
  int pixelWidth = 1024, pixelHeight = 768;
  double scale = 1;                 // window pixels per content unit
  double offsetX = 0, offsetY = 0;  // window pixels left/above the content
  // The window's pixel size on its long side (the "@2x" rule reads it).
  int longSidePixels() const { return pixelWidth > pixelHeight ? pixelWidth : pixelHeight; }
  std::pair<double, double> windowToContent(double px, double py) const;
  std::pair<double, double> contentToWindow(double cx, double cy) const;
  static ContentArea forWindow(int pixelWidth, int pixelHeight);
  // The same content size fitted into a window of another size (a resized
  // desktop window): letterboxed and centred.
  ContentArea withWindow(int pixelWidth, int pixelHeight) const;
};

struct UnhandledError {
  std::string message;
  std::string stackTrace;
};

struct KeyEvent {
  std::string name;  // "escape", "enter", "back", "a", "f11", "pageup", ...
  bool down = true;
  bool ctrl = false, shift = false, alt = false;  // modifiers held with it
};
// The mouse wheel arrives as keys of these names, one press per notch.
inline constexpr const char* kWheelUpKey = "wheelup";
inline constexpr const char* kWheelDownKey = "wheeldown";

// Random numbers from one seedable source, so a seed replays a game.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t seed) { gen_.seed(seed); }
  double uniform();                       // [0, 1)
  int64_t between(int64_t m, int64_t n);  // m..n inclusive

 private:
  std::mt19937_64 gen_;
};

class Engine {
 public:
  enum class ClockMode { Real, Manual };
  static constexpr double kFrameMs = 1000.0 / 60.0;

  explicit Engine(ClockMode mode = ClockMode::Manual, int pixelWidth = 1366, int pixelHeight = 768);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- Stage and content area
  Group& stage() { return *stage_; }
  const std::shared_ptr<Group>& stagePtr() const { return stage_; }
  const ContentArea& content() const { return content_; }
  // How this engine's texts are measured and pictures sized (its renderer's).
  DisplayMeasures& measures() { return measures_; }
  // Keeps the content size and letterboxes it anew (an off-screen frame of
  // a fixed size).
  void setWindowPixelSize(int pixelWidth, int pixelHeight);
  // The one way a window's (or a browser canvas's) new size comes in: the
  // content area takes the window's proportions again (768 units on the
  // short side) and, when its size changed, the content listeners are told
  // so that the screen is laid out anew at once.
  void resizeWindow(int pixelWidth, int pixelHeight);
  // Told after the content size changed, with the area it had before.
  int addContentListener(std::function<void(const ContentArea& before)> listener);
  void removeContentListener(int id);
  // Derives the content area from the window the platform really opened (a
  // full-screen start gets the monitor's proportions); only before the game
  // has read the content size, as the content area is fixed from then on.
  void fitContentToWindow(int pixelWidth, int pixelHeight);
  // Told after each change of the window's pixel size (a resized window, a
  // phone turned), whether the content size changed or not, and also while
  // suspended: what watches the window's shape must hear of it then too.
  int addWindowSizeListener(std::function<void()> listener);
  void removeWindowSizeListener(int id);

  // ---- Time
  ClockMode clockMode() const { return mode_; }
  double now() const { return now_; }  // engine ms since start; stands still while suspended
  uint64_t frameCount() const { return frames_; }
  // Manual clock: runs whole frames until at least `ms` more have passed.
  void advance(double ms);
  // Runs one frame at the next engine time (manual: +1000/60 ms; real: the
  // monotonic clock's reading less any time spent suspended).
  void runFrame();
  // Real clock: frames until quit() (the platform layer's window loop calls
  // runFrame itself; this is the fallback without one).
  bool quitRequested() const { return quit_; }
  // Every way out (a key, the window closed, a signal, the driver) comes
  // here; the quit gate, when there is one, is asked first.
  void quit(int exitCode = 0);
  // Quits without asking the gate.
  void quitNow(int exitCode);
  // Told at each request to quit, before the gate is asked: the last moment
  // to put what is in play into the store the gate then makes sure of.
  int addQuitListener(std::function<void()> listener);
  void removeQuitListener(int id);
  // Asked on the event thread at each request to quit: the exit code to quit
  // with now, or nothing to stay (it may ask the player and call quit or
  // quitNow later).
  void setQuitGate(std::function<std::optional<int>(int exitCode)> gate);
  // Runs frames (real clock: paced at 60 a second) until quit(); the exit code.
  int run();
  int exitCode() const { return exitCode_; }

  // ---- Timers and tweens on this engine's clock
  TimerHandle performWithDelay(double delayMs, Timers::Callback callback, int iterations = 1);
  bool cancelTimer(TimerHandle handle) { return timers_.cancel(handle); }
  Timers& timers() { return timers_; }
  TweenHandle to(const ObjectPtr& object, TweenTargets targets, TweenOptions options = {});
  Transitions& transitions() { return transitions_; }
  int addEnterFrameListener(std::function<void(double now)> listener);
  void removeEnterFrameListener(int id);
  // Told at every frame that runs, after the enter-frame listeners, but
  // keeping nothing awake: a screen with only watchers sleeps, and they
  // with it (for what counts frames, not time).
  int addFrameWatcher(std::function<void(double now)> watcher);
  void removeFrameWatcher(int id);

  // ---- Input (content coordinates); queued and handled at the next frame
  void injectTouch(TouchEvent::Phase phase, double x, double y, int id = 0);
  void injectTap(double x, double y);  // a began and an ended at the same point
  void injectKey(const std::string& name, bool down = true);
  void injectKey(KeyEvent key);
  // The mouse moved (with or without a button held); touches are separate.
  void injectPointerMove(double x, double y);
  void injectText(const std::string& text);  // as if typed into the focused field
  // Application-wide listeners get what no object consumed.
  int addRuntimeTouchListener(TouchListener listener);
  void removeRuntimeTouchListener(int id);
  // Observers see every touch on the screen, whatever object it hits or has
  // the focus, before any object does; they cannot consume it.
  int addTouchObserver(std::function<void(const TouchEvent&)> observer);
  void removeTouchObserver(int id);
  int addKeyListener(std::function<bool(const KeyEvent&)> listener);
  void removeKeyListener(int id);
  int addPointerMoveListener(std::function<void(double x, double y)> listener);
  void removePointerMoveListener(int id);
  // A touch that begins and ends at (x, y) delivered at once, inside the
  // current input step, as a finger's would be (hit test, focus, taps): the
  // way a key presses what a finger could touch.
  void tapNow(double x, double y, int id);
  // Typed text goes to this sink (the focused text field); nullptr: none.
  void setTextSink(std::function<void(const std::string&)> sink);
  // Touch focus: every later event of that touch goes to the object alone,
  // until setFocus(nullptr). A removed focus object releases the focus.
  void setFocus(DisplayObject* object, int touchId = 0);
  // Objects a touch at (x, y) would reach, front to back (for tests and the dump).
  std::vector<DisplayObject*> hitTest(double x, double y) const;

  // ---- Other threads
  // Thread-safe: runs `work` on the event thread at the next frame's input step.
  void post(std::function<void()> work);
  std::function<void(std::function<void()>)> poster();
  // Called on the posting thread once its work is queued (nullptr: nothing),
  // so that a loop waiting for input or the next timer wakes for it.
  void setPostWaker(void (*wake)());

  // ---- Errors escaping any handler
  // The listener returns true when it dealt with the error; otherwise the
  // fatal handler runs (default: an alert with the message, then exit(1)).
  void setUnhandledErrorListener(std::function<bool(const UnhandledError&)> listener);
  void setFatalHandler(std::function<void(const UnhandledError&)> handler);
  // Runs `fn`, catching what escapes it into the unhandled-error path.
  void guarded(const std::function<void()>& fn);

  // ---- Suspension: a minimised or unfocused window stops engine time,
  // timers, tweens and music, and resumes them where they were.
  void suspend();
  void resume();
  bool isSuspended() const { return suspended_; }
  // Told after each change of suspension (true: suspended).
  int addSuspendListener(std::function<void(bool suspended)> listener);
  void removeSuspendListener(int id);

  // ---- Holding: time goes on for input and drawing, but timers, tweens,
  // sprite animations, enter-frame listeners and sound stand still, and on
  // release carry on with the delays they had left. The game holds while it
  // shows a pause screen that must itself stay responsive.
  void hold();
  void release();
  bool isHeld() const { return held_; }

  // How long the loop may sleep before anything the engine runs falls due:
  // 0 while tweens, sprite animations, per-frame listeners or posted work
  // are waiting; the time to the next timer otherwise; infinity when
  // nothing is pending or time stands still (held or suspended). Input
  // wakes a sleeping loop whatever this says.
  double msUntilDue() const;

  // ---- Injectable sources
  Random& random() { return random_; }
  void setWallClock(std::function<int64_t()> secondsSinceEpoch);
  int64_t wallSeconds() const;

  // ---- Platform services (owned elsewhere; may be null in unit tests)
  Renderer* renderer = nullptr;
  // Headless runs draw only when a picture is asked for (a screenshot), not
  // at every frame: nobody looks at the frames in between.
  bool renderEveryFrame = true;
  Audio* audio = nullptr;
  NativeUi* ui = nullptr;

 private:
  struct PostBox;
  struct TouchTrack;
  // Made first and gone last, so the stage's texts measure with it throughout.
  DisplayMeasures measures_;
  void handleInput();
  void dispatchTouch(TouchEvent event);
  bool deliverTouch(DisplayObject& object, TouchEvent& event);
  void deliverTap(const TouchEvent& ended, const TouchTrack& track);
  DisplayObject* focusFor(int touchId);
  void stepFrame();
  void advanceSprites(double elapsedMs);
  double realMs() const;
  bool runGuarded(const std::function<void()>& fn);
  void report(UnhandledError error);
  void tellSuspension();
  void tellWindowSize(const ContentArea& before);
  std::vector<ObjectPtr> hits(double x, double y) const;

  ClockMode mode_;
  ContentArea content_;
  std::shared_ptr<Group> stage_;
  double now_ = 0;
  uint64_t frames_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  std::function<std::optional<int>(int)> quitGate_;
  bool askingGate_ = false;
  bool suspended_ = false;
  bool held_ = false;
  double heldAt_ = 0;
  double suspendedAtReal_ = 0;
  double lastSpriteStep_ = 0;
  double suspendedTotalMs_ = 0;
  int64_t realStartNs_ = 0;
  // Declared before the timers and tweens: what those hold when the engine
  // goes (whole screens, at exit) may still unregister its listeners.
  ListenerList<void(double)> enterFrame_;
  ListenerList<void(double)> frameWatchers_;
  ListenerList<bool(TouchEvent&)> runtimeTouch_;
  ListenerList<void(const TouchEvent&)> touchObservers_;
  ListenerList<bool(const KeyEvent&)> keyListeners_;
  ListenerList<void(double, double)> pointerMove_;
  ListenerList<void(bool)> suspendListeners_;
  ListenerList<void()> windowSizeListeners_;
  ListenerList<void()> quitListeners_;
  ListenerList<void(const ContentArea&)> contentListeners_;
  Timers timers_;
  Transitions transitions_;
  Random random_;
  std::function<int64_t()> wallClock_;
  std::function<bool(const UnhandledError&)> errorListener_;
  std::function<void(const UnhandledError&)> fatalHandler_;

  struct InputEvent {
    enum class Type { Touch, Key, Text, Pointer } type = Type::Touch;
    TouchEvent touch;
    KeyEvent key;
    std::string text;
  };
  std::deque<InputEvent> input_;
  // Shared with the posters handed to other threads, so a late reply after
  // the engine is gone is dropped instead of touching freed memory.
  std::shared_ptr<PostBox> postBox_;

  std::function<void(const std::string&)> textSink_;
  // Touch focus per touch id, and where each touch began and on what (taps).
  std::vector<std::pair<int, std::weak_ptr<DisplayObject>>> focus_;
  struct TouchTrack {
    double xStart = 0, yStart = 0;
    std::vector<std::weak_ptr<DisplayObject>> beganOn;
  };
  std::vector<std::pair<int, TouchTrack>> touchStarts_;
};

// The stack of the current thread as text (for unhandled-error reports).
std::string currentStackTrace();

}  // namespace engine
