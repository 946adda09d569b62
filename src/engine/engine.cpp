// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine.h"

#include <atomic>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <thread>

#include "engine/log.h"

namespace engine {

namespace {

constexpr double kShortSide = 768;
// How far a finger may drift between press and release and still tap.
constexpr double kTapSlop = 10;

int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Front to back: a group's children from the top of its drawing order down,
// then the group itself when any of them was hit.
bool collectHits(const ObjectPtr& object, double x, double y, std::vector<ObjectPtr>& out) {
  // A hidden or fully transparent object still takes hits when isHitTestable is set; otherwise it
  // drops out together with everything inside it.
  bool shown = object->isVisible && object->alpha > 0;
  if (!shown && !object->isHitTestable) return false;
  const auto* group = dynamic_cast<const Group*>(object.get());
  if (!group) {
    if (!object->containsContentPoint(x, y)) return false;
    out.push_back(object);
    return true;
  }
  // A container clips the hit area of everything inside it.
  bool isContainer = object->kind() == Kind::Container;
  if (isContainer && !object->containsContentPoint(x, y)) return false;
  bool anyChild = false;
  const auto& children = group->children();
  // The recursive call stands first in the ||, or short-circuiting would leave out the siblings
  // below the first one hit.
  for (size_t i = children.size(); i-- > 0;)
    anyChild = collectHits(children[i], x, y, out) || anyChild;
  // A plain group is hit through its children alone. A container, whose own area was tested above,
  // is hit even where it is empty.
  if (!anyChild && !isContainer) return false;
  out.push_back(object);
  return true;
}

void collectPlayingSprites(const Group& group, std::vector<std::shared_ptr<Sprite>>& out) {
  for (const auto& child : group.children()) {
    if (child->kind() == Kind::Sprite) {
      auto sprite = std::static_pointer_cast<Sprite>(child);
      if (sprite->isPlaying()) out.push_back(std::move(sprite));
    } else if (child->kind() == Kind::Group || child->kind() == Kind::Container) {
      // Walked every frame: the kind says what a cast through the type
      // information would, for a fraction of its cost.
      collectPlayingSprites(static_cast<const Group&>(*child), out);
    }
  }
}

}  // namespace

// ---- Content area

// The game is laid out in landscape: the long side is always the width, so a
// portrait window shows the landscape content letterboxed above and below.
ContentArea ContentArea::forWindow(int pixelWidth, int pixelHeight) {
  ContentArea area;
  double w = std::max(1, pixelWidth), h = std::max(1, pixelHeight);
  // A 1920 x 1080 window gives a width of 768 * 1920 / 1080 = 1365.33, and so does 1080 x 1920.
  // The lower bound of 1 on both sides prevents a division by zero.
  area.width = kShortSide * std::max(w, h) / std::min(w, h);
  area.height = kShortSide;
  return area.withWindow(pixelWidth, pixelHeight);
}

ContentArea ContentArea::withWindow(int pixelWidth, int pixelHeight) const {
  ContentArea area = *this;
  area.pixelWidth = std::max(1, pixelWidth);
  area.pixelHeight = std::max(1, pixelHeight);
  // The smaller ratio makes the whole content fit, and the rest is split into two equal bars.
  // Content of 1024 x 768 in a 1000 x 600 window gets scale 600 / 768 = 0.78125, is drawn 800 wide
  // and has offsetX 100.
  area.scale = std::min(area.pixelWidth / width, area.pixelHeight / height);
  area.offsetX = (area.pixelWidth - width * area.scale) / 2;
  area.offsetY = (area.pixelHeight - height * area.scale) / 2;
  return area;
}

// Nothing is clamped, so points in the bars map outside the content: with scale 0.78125 and
// offsetX 100, pixel 50 becomes -64.
std::pair<double, double> ContentArea::windowToContent(double px, double py) const {
  return {(px - offsetX) / scale, (py - offsetY) / scale};
}

std::pair<double, double> ContentArea::contentToWindow(double cx, double cy) const {
  return {cx * scale + offsetX, cy * scale + offsetY};
}

// ---- Random

double Random::uniform() {
  // The top 53 bits make every double in [0, 1) on the 2^-53 grid equally likely.
  return static_cast<double>(gen_() >> 11) * 0x1.0p-53;
}

int64_t Random::between(int64_t m, int64_t n) {
  if (m > n) throw std::invalid_argument("random: interval is empty");
  // Both ends count, hence the + 1. Unsigned arithmetic wraps where a signed difference could
  // overflow: -2 to 3 still gives 5 + 1 = 6.
  uint64_t range = static_cast<uint64_t>(n) - static_cast<uint64_t>(m) + 1;
  if (range == 0) return static_cast<int64_t>(gen_());  // the whole 64-bit range
  // Draws below the threshold would favour small results; they are redrawn.
  uint64_t threshold = (0 - range) % range;
  uint64_t r;
  // For a range of 6 the threshold is 2^64 mod 6 = 4, so draws of 0 to 3 are repeated and the
  // number of values left is a multiple of 6.
  do {
    r = gen_();
  } while (r < threshold);
  return static_cast<int64_t>(static_cast<uint64_t>(m) + r % range);
}

// ---- Engine

struct Engine::PostBox {
  std::mutex mutex;
  std::vector<std::function<void()>> work;
  std::atomic<void (*)()> waker{nullptr};
  void push(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex);
      work.push_back(std::move(fn));
    }
    // Called on the posting thread after the lock is released, so a waker that looks into the box
    // does not deadlock.
    if (auto wake = waker.load()) wake();
  }
  // Empties the box in one swap, so the work runs without the lock and may itself post; what it
  // posts waits for the next take().
  std::vector<std::function<void()>> take() {
    std::lock_guard lock(mutex);
    return std::exchange(work, {});
  }
  bool empty() {
    std::lock_guard lock(mutex);
    return work.empty();
  }
};

Engine::Engine(ClockMode mode, int pixelWidth, int pixelHeight)
    : mode_(mode),
      content_(ContentArea::forWindow(pixelWidth, pixelHeight)),
      stage_(std::make_shared<Group>()),
      realStartNs_(monotonicNs()),
      postBox_(std::make_shared<PostBox>()) {
  stage_->name = "stage";
  timers_.setGuard([this](const std::function<void()>& fn) { guarded(fn); });
  transitions_.setGuard([this](const std::function<void()>& fn) { guarded(fn); });
  fatalHandler_ = [this](const UnhandledError& error) {
    log::error("Runtime error: %s\n%s", error.message.c_str(), error.stackTrace.c_str());
    // The platform alert blocks until it is dismissed; then the game stops.
    if (ui) ui->showAlert("Runtime error", error.message, {"OK"}, [](int) {});
    std::exit(1);
  };
}

Engine::~Engine() = default;

void Engine::setWindowPixelSize(int pixelWidth, int pixelHeight) {
  const ContentArea before = content_;
  content_ = content_.withWindow(pixelWidth, pixelHeight);
  tellWindowSize(before);
}

void Engine::resizeWindow(int pixelWidth, int pixelHeight) {
  const ContentArea before = content_;
  content_ = ContentArea::forWindow(pixelWidth, pixelHeight);
  tellWindowSize(before);
  if (content_.width == before.width && content_.height == before.height) return;
  contentListeners_.walk([&](auto& listener) {
    guarded([&] { listener(before); });
    return false;
  });
}

int Engine::addContentListener(std::function<void(const ContentArea& before)> listener) {
  return contentListeners_.add(std::move(listener));
}

void Engine::removeContentListener(int id) {
  contentListeners_.remove(id);
}

void Engine::fitContentToWindow(int pixelWidth, int pixelHeight) {
  const ContentArea before = content_;
  content_ = ContentArea::forWindow(pixelWidth, pixelHeight);
  tellWindowSize(before);
}

void Engine::tellWindowSize(const ContentArea& before) {
  if (before.pixelWidth == content_.pixelWidth && before.pixelHeight == content_.pixelHeight) {
    return;
  }
  windowSizeListeners_.walk([&](auto& listener) {
    guarded([&] { listener(); });
    return false;
  });
}

int Engine::addWindowSizeListener(std::function<void()> listener) {
  return windowSizeListeners_.add(std::move(listener));
}

void Engine::removeWindowSizeListener(int id) {
  windowSizeListeners_.remove(id);
}

double Engine::realMs() const {
  return static_cast<double>(monotonicNs() - realStartNs_) / 1e6;
}

void Engine::advance(double ms) {
  // Whole frames only; the tolerance keeps 200 ms at exactly 12 frames.
  auto frames = static_cast<long long>(std::ceil(ms / kFrameMs - 1e-9));
  // Rounding is per call and nothing is carried over: three advances of 10 ms run three frames,
  // one of 30 ms runs two, and 0 runs none.
  for (long long i = 0; i < frames; ++i) runFrame();
}

void Engine::runFrame() {
  stepFrame();
}

void Engine::stepFrame() {
  if (suspended_) {
    handleInput();  // a resume may be waiting
    // The window may still be seen behind another one: what the suspension put
    // up (a pause screen hiding the words) and what an uncovered window lost are
    // drawn. Nothing moves, so a frame with no change presents nothing.
    if (renderer && renderEveryFrame) guarded([&] { renderer->render(*stage_); });
    return;
  }
  ++frames_;
  // Manual time is counted in frames so that it never drifts.
  now_ = mode_ == ClockMode::Manual ? static_cast<double>(frames_) * 1000.0 / 60.0
                                    : std::max(now_, realMs() - suspendedTotalMs_);
  handleInput();
  if (suspended_) return;
  if (!held_) {
    timers_.fireDue(now_);
    transitions_.step(now_);
    advanceSprites(now_ - lastSpriteStep_);
    lastSpriteStep_ = now_;
    enterFrame_.walk([&](auto& listener) {
      guarded([&] { listener(now_); });
      return false;
    });
    frameWatchers_.walk([&](auto& watcher) {
      guarded([&] { watcher(now_); });
      return false;
    });
  }
  if (renderer && renderEveryFrame) guarded([&] { renderer->render(*stage_); });
}

void Engine::advanceSprites(double elapsedMs) {
  std::vector<std::shared_ptr<Sprite>> sprites;
  collectPlayingSprites(*stage_, sprites);
  for (auto& sprite : sprites) sprite->advanceAnimation(elapsedMs);
}

void Engine::quit(int exitCode) {
  if (quit_ || askingGate_) return;
  quitListeners_.walk([&](auto& listener) {
    runGuarded([&] { listener(); });
    return false;
  });
  if (quitGate_) {
    askingGate_ = true;
    std::optional<int> allowed;
    // A gate that fails lets the quit through: the player asked to leave.
    if (!runGuarded([&] { allowed = quitGate_(exitCode); })) allowed = exitCode;
    askingGate_ = false;
    if (!allowed) return;
    exitCode = *allowed;
  }
  quitNow(exitCode);
}

void Engine::quitNow(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
}

int Engine::addQuitListener(std::function<void()> listener) {
  return quitListeners_.add(std::move(listener));
}

void Engine::removeQuitListener(int id) {
  quitListeners_.remove(id);
}

void Engine::setQuitGate(std::function<std::optional<int>(int exitCode)> gate) {
  quitGate_ = std::move(gate);
}

int Engine::run() {
  auto next = std::chrono::steady_clock::now();
  while (!quit_) {
    runFrame();
    if (mode_ == ClockMode::Real) {
      // A fixed timetable keeps the work of a frame from lengthening the period. After a slow
      // frame the deadline may lie in the past, and sleep_until returns at once until the loop has
      // caught up.
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  return exitCode_;
}

TimerHandle Engine::performWithDelay(double delayMs, Timers::Callback callback, int iterations) {
  return timers_.performWithDelay(now_, delayMs, std::move(callback), iterations);
}

TweenHandle Engine::to(const ObjectPtr& object, TweenTargets targets, TweenOptions options) {
  return transitions_.to(now_, object, std::move(targets), std::move(options));
}

int Engine::addEnterFrameListener(std::function<void(double now)> listener) {
  return enterFrame_.add(std::move(listener));
}

void Engine::removeEnterFrameListener(int id) {
  enterFrame_.remove(id);
}

int Engine::addFrameWatcher(std::function<void(double now)> watcher) {
  return frameWatchers_.add(std::move(watcher));
}

void Engine::removeFrameWatcher(int id) {
  frameWatchers_.remove(id);
}

// ---- Input

void Engine::injectTouch(TouchEvent::Phase phase, double x, double y, int id) {
  InputEvent event;
  event.type = InputEvent::Type::Touch;
  event.touch.phase = phase;
  event.touch.x = x;
  event.touch.y = y;
  event.touch.id = id;
  input_.push_back(std::move(event));
}

// Both phases are handled in the same frame at the same point, so the distance test in
// deliverTap() passes.
void Engine::injectTap(double x, double y) {
  injectTouch(TouchEvent::Phase::Began, x, y);
  injectTouch(TouchEvent::Phase::Ended, x, y);
}

void Engine::injectKey(const std::string& name, bool down) {
  KeyEvent key;
  key.name = name;
  key.down = down;
  injectKey(std::move(key));
}

void Engine::injectKey(KeyEvent key) {
  InputEvent event;
  event.type = InputEvent::Type::Key;
  event.key = std::move(key);
  input_.push_back(std::move(event));
}

void Engine::injectPointerMove(double x, double y) {
  InputEvent event;
  event.type = InputEvent::Type::Pointer;
  event.touch.x = x;
  event.touch.y = y;
  input_.push_back(std::move(event));
}

void Engine::injectText(const std::string& text) {
  InputEvent event;
  event.type = InputEvent::Type::Text;
  event.text = text;
  input_.push_back(std::move(event));
}

int Engine::addRuntimeTouchListener(TouchListener listener) {
  return runtimeTouch_.add(std::move(listener));
}

void Engine::removeRuntimeTouchListener(int id) {
  runtimeTouch_.remove(id);
}

int Engine::addTouchObserver(std::function<void(const TouchEvent&)> observer) {
  return touchObservers_.add(std::move(observer));
}

void Engine::removeTouchObserver(int id) {
  touchObservers_.remove(id);
}

int Engine::addKeyListener(std::function<bool(const KeyEvent&)> listener) {
  return keyListeners_.add(std::move(listener));
}

void Engine::removeKeyListener(int id) {
  keyListeners_.remove(id);
}

int Engine::addPointerMoveListener(std::function<void(double x, double y)> listener) {
  return pointerMove_.add(std::move(listener));
}

void Engine::removePointerMoveListener(int id) {
  pointerMove_.remove(id);
}

// Bypasses the input queue and runs the handlers before it returns, so the caller must expect
// state to have changed.
void Engine::tapNow(double x, double y, int id) {
  TouchEvent touch;
  touch.x = x;
  touch.y = y;
  touch.id = id;
  touch.phase = TouchEvent::Phase::Began;
  dispatchTouch(touch);
  touch.phase = TouchEvent::Phase::Ended;
  dispatchTouch(touch);
}

void Engine::setTextSink(std::function<void(const std::string&)> sink) {
  textSink_ = std::move(sink);
}

// Sends one finger's touches to a single object until the focus is replaced, cleared with null or
// the object is removed. Lifting the finger does not clear it here.
void Engine::setFocus(DisplayObject* object, int touchId) {
  std::erase_if(focus_, [touchId](const auto& f) { return f.first == touchId; });
  if (!object) return;
  if (auto held = object->weak_from_this(); !held.expired()) focus_.emplace_back(touchId, held);
}

// Stale entries are dropped when next asked for. The returned pointer does not own the object, so
// dispatchTouch() takes a shared one before calling its handler.
DisplayObject* Engine::focusFor(int touchId) {
  auto it = std::find_if(focus_.begin(), focus_.end(),
                         [touchId](const auto& f) { return f.first == touchId; });
  if (it == focus_.end()) return nullptr;
  auto object = it->second.lock();
  if (!object || object->isRemoved()) {
    focus_.erase(it);
    return nullptr;
  }
  return object.get();
}

std::vector<ObjectPtr> Engine::hits(double x, double y) const {
  std::vector<ObjectPtr> out;
  collectHits(stage_, x, y, out);
  return out;
}

std::vector<DisplayObject*> Engine::hitTest(double x, double y) const {
  std::vector<DisplayObject*> out;
  for (const auto& object : hits(x, y)) out.push_back(object.get());
  return out;
}

void Engine::handleInput() {
  // Events that handlers inject now belong to the next frame.
  std::deque<InputEvent> events = std::exchange(input_, {});
  for (auto& event : events) {
    switch (event.type) {
      case InputEvent::Type::Touch:
        dispatchTouch(event.touch);
        break;
      case InputEvent::Type::Key: {
        // The first listener that takes the key, or throws on it, ends its way.
        keyListeners_.walk(
            [&](auto& listener) {
              bool consumed = false;
              return !runGuarded([&] { consumed = listener(event.key); }) || consumed;
            },
            decltype(keyListeners_)::Removed::StillCalled);
        break;
      }
      case InputEvent::Type::Text:
        if (textSink_) guarded([&] { textSink_(event.text); });
        break;
      case InputEvent::Type::Pointer: {
        pointerMove_.walk([&](auto& listener) {
          guarded([&] { listener(event.touch.x, event.touch.y); });
          return false;
        });
        break;
      }
    }
  }
  for (auto& work : postBox_->take()) guarded(work);
}

// A handler that throws has had the event: it goes no further.
bool Engine::deliverTouch(DisplayObject& object, TouchEvent& event) {
  event.target = &object;
  bool consumed = false;
  return !runGuarded([&] { consumed = object.dispatchTouch(event); }) || consumed;
}

void Engine::dispatchTouch(TouchEvent event) {
  auto trackIt = std::find_if(touchStarts_.begin(), touchStarts_.end(),
                              [&](const auto& t) { return t.first == event.id; });
  if (event.phase == TouchEvent::Phase::Began) {
    if (trackIt == touchStarts_.end()) trackIt = touchStarts_.insert(trackIt, {event.id, {}});
    TouchTrack& track = trackIt->second;
    track = TouchTrack{event.x, event.y, {}};
    for (const auto& object : hits(event.x, event.y)) track.beganOn.push_back(object);
  }
  TouchTrack track =
      trackIt != touchStarts_.end() ? trackIt->second : TouchTrack{event.x, event.y, {}};
  event.xStart = track.xStart;
  event.yStart = track.yStart;

  touchObservers_.walk(
      [&](auto& observer) {
        runGuarded([&] { observer(event); });
        return false;
      },
      decltype(touchObservers_)::Removed::StillCalled);

  if (DisplayObject* focused = focusFor(event.id)) {
    auto keep = focused->shared_from_this();
    deliverTouch(*focused, event);
  } else {
    bool consumed = false;
    for (const auto& object : hits(event.x, event.y)) {
      // An earlier handler of this touch may have removed what lay below.
      if (object->isRemoved() || !object->hasTouchListener()) continue;
      if ((consumed = deliverTouch(*object, event))) break;
    }
    if (!consumed) {
      event.target = nullptr;
      runtimeTouch_.walk(
          [&](auto& listener) {
            bool taken = false;
            return !runGuarded([&] { taken = listener(event); }) || taken;
          },
          decltype(runtimeTouch_)::Removed::StillCalled);
    }
  }

  bool finished =
      event.phase == TouchEvent::Phase::Ended || event.phase == TouchEvent::Phase::Cancelled;
  if (event.phase == TouchEvent::Phase::Ended) deliverTap(event, track);
  if (finished) {
    std::erase_if(touchStarts_, [&](const auto& t) { return t.first == event.id; });
  }
}

void Engine::deliverTap(const TouchEvent& ended, const TouchTrack& track) {
  // A press at (100, 100) released at (106, 108) has moved exactly 10 and still taps; at (107,
  // 108) it has moved 10.6 and does not.
  if (std::hypot(ended.x - track.xStart, ended.y - track.yStart) > kTapSlop) return;
  auto beganOn = [&](const DisplayObject* object) {
    return std::any_of(track.beganOn.begin(), track.beganOn.end(),
                       [object](const auto& weak) { return weak.lock().get() == object; });
  };
  for (const auto& object : hits(ended.x, ended.y)) {
    // The object must lie under both press and release, so sliding from one button to its
    // neighbour within the slop taps neither button.
    if (object->isRemoved() || !object->hasTapListener() || !beganOn(object.get())) continue;
    TapEvent tap{ended.x, ended.y, 1, object.get()};
    bool consumed = false;
    if (!runGuarded([&] { consumed = object->dispatchTap(tap); }) || consumed) return;
  }
}

// ---- Other threads

void Engine::post(std::function<void()> work) {
  postBox_->push(std::move(work));
}

// wake runs on whichever thread posts, so it must be callable from there; null turns it off.
void Engine::setPostWaker(void (*wake)()) {
  postBox_->waker.store(wake);
}

std::function<void(std::function<void()>)> Engine::poster() {
  // Captures the box and not the engine, so the function may outlive the engine; work posted after
  // that is stored but not run.
  return [box = postBox_](std::function<void()> work) { box->push(std::move(work)); };
}

// ---- Errors

void Engine::setUnhandledErrorListener(std::function<bool(const UnhandledError&)> listener) {
  errorListener_ = std::move(listener);
}

void Engine::setFatalHandler(std::function<void(const UnhandledError&)> handler) {
  fatalHandler_ = std::move(handler);
}

void Engine::guarded(const std::function<void()>& fn) {
  runGuarded(fn);
}

// False means that fn threw, which the touch, tap and key loops treat as consumed.
bool Engine::runGuarded(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    report({e.what(), currentStackTrace()});
  } catch (...) {
    report({"unknown error", currentStackTrace()});
  }
  return false;
}

// The fatal handler is the fallback when the listener is absent, returns false or throws; in the
// last case its own message is appended to the original.
void Engine::report(UnhandledError error) {
  bool handled = false;
  if (errorListener_) {
    try {
      handled = errorListener_(error);
    } catch (const std::exception& e) {
      error.message += std::string("\n(while handling it: ") + e.what() + ")";
    } catch (...) {
      error.message += "\n(while handling it: unknown error)";
    }
  }
  if (!handled && fatalHandler_) fatalHandler_(error);
}

// ---- Suspension

void Engine::suspend() {
  if (suspended_) return;
  suspended_ = true;
  suspendedAtReal_ = realMs();
  // A hold has already paused the audio. With the matching tests in resume(), hold() and
  // release(), sound returns when neither state is left: after hold, suspend and resume it stays
  // paused until release().
  if (audio && !held_) audio->pauseAll();
  tellSuspension();
}

void Engine::resume() {
  if (!suspended_) return;
  suspended_ = false;
  // Takes the suspension out of the real clock: a first one from 5000 to 8000 adds 3000, so at
  // real time 8016 now_ becomes 5016.
  suspendedTotalMs_ += realMs() - suspendedAtReal_;
  if (audio && !held_) audio->resumeAll();
  tellSuspension();
}

void Engine::tellSuspension() {
  suspendListeners_.walk([&](auto& listener) {
    guarded([&] { listener(suspended_); });
    return false;
  });
}

int Engine::addSuspendListener(std::function<void(bool suspended)> listener) {
  return suspendListeners_.add(std::move(listener));
}

void Engine::removeSuspendListener(int id) {
  suspendListeners_.remove(id);
}

// ---- Holding

void Engine::hold() {
  if (held_) return;
  held_ = true;
  // now_ keeps advancing during a hold, so release() needs the start to work out the length.
  heldAt_ = now_;
  if (audio && !suspended_) audio->pauseAll();
}

void Engine::release() {
  if (!held_) return;
  held_ = false;
  // A hold from 1000 to 4000 gives 3000, the amount timers and tweens are shifted by so that the
  // wait does not count against them.
  const double heldMs = now_ - heldAt_;
  timers_.shift(heldMs);
  transitions_.shift(heldMs);
  // Without this the next sprite step would cover the whole hold at once.
  lastSpriteStep_ = now_;
  if (audio && !suspended_) audio->resumeAll();
}

// Zero means that the next frame has something to do, infinity that nothing looked at here is
// pending. Tweens, enter-frame listeners and playing sprites need every frame; otherwise the next
// timer decides, and an overdue one gives 0.
double Engine::msUntilDue() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  // Comes before the suspended and held test because posted work runs in those states too.
  if (!postBox_->empty()) return 0;
  if (suspended_ || held_) return kNever;
  if (transitions_.runningCount() > 0 || !enterFrame_.empty()) return 0;
  std::vector<std::shared_ptr<Sprite>> sprites;
  collectPlayingSprites(*stage_, sprites);
  if (!sprites.empty()) return 0;
  const auto next = timers_.nextDueTime();
  return next ? std::max(0.0, *next - now_) : kNever;
}

// ---- Injectable sources

void Engine::setWallClock(std::function<int64_t()> secondsSinceEpoch) {
  wallClock_ = std::move(secondsSinceEpoch);
}

// Calendar time, separate from now_; a source set through setWallClock() takes the place of the
// system clock.
int64_t Engine::wallSeconds() const {
  return wallClock_ ? wallClock_() : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace engine
