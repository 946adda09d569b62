// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runner/platform_runner.h"

#include <SDL.h>

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string_view>

#include "engine/file_locations.h"
#include "engine/headless/driver.h"
#include "engine/headless/redraw_check.h"
#include "engine/headless/silent_audio.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/native_ui.h"
#include "engine/sdl/video.h"
#include "engine/system_text.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "engine/web/page.h"
#endif

namespace engine {

namespace {

#if defined(__EMSCRIPTEN__)
// A browser page: the browser's frames drive the loop, there is always a
// canvas and never a standard input.
constexpr bool kInPage = true;
#else
constexpr bool kInPage = false;
#endif

template <typename T>
bool parseWhole(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parseSize(std::string_view text, int& width, int& height) {
  size_t cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  return parseWhole(text.substr(0, cross), width) && parseWhole(text.substr(cross + 1), height) &&
         width > 0 && height > 0;
}

std::string defaultResourceDir() {
  return utf8FromPath(findResourceDir(LocationSources::system().executable));
}

uint64_t seedFromTime() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  uint64_t seed =
      static_cast<uint64_t>(ticks) ^ (static_cast<uint64_t>(std::random_device{}()) << 32);
  return seed == 0 ? 1 : seed;
}

// SIGTERM, SIGINT and SIGHUP ask the game to quit as Ctrl+Q does: the loop
// sees the flag at its next turn and goes the one way out, which saves what
// waits. No SA_RESTART: a driver blocked reading its next command stops
// reading.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal) {
  gStopSignal = signal;
}

[[maybe_unused]] void catchStopSignals() {  // not in a page: no signals come
#ifdef _WIN32
  // No sigaction and no SIGHUP: Ctrl+C and a termination request come as these.
  for (const int signal : {SIGTERM, SIGINT}) std::signal(signal, onStopSignal);
#else
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

// True once for each signal that came.
bool takeStopSignal() {
  if (gStopSignal == 0) return false;
  gStopSignal = 0;
  return true;
}

}  // namespace

PlatformArgs parsePlatformArgs(int argc, const char* const* argv) {
  PlatformArgs parsed;
  PlatformOptions& options = parsed.options;
  if (argc > 0) parsed.rest.emplace_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::optional<std::string_view> joined;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      joined = arg.substr(eq + 1);
    }
    auto value = [&]() -> std::optional<std::string_view> {
      if (joined) return joined;
      if (i + 1 < argc) return std::string_view(argv[++i]);
      return std::nullopt;
    };
    auto fail = [&](const char* what) {
      if (parsed.error.empty()) parsed.error = std::string(name) + ": " + what;
    };

    bool isFlag = name == "--headless" || name == "--driver" || name == "--fullscreen" ||
                  name == "--check-redraw";
    if (isFlag && joined) {
      fail("takes no value");
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--driver") {
      options.driver = options.headless = true;
    } else if (name == "--check-redraw") {
      options.checkRedraw = options.headless = true;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--resources") {
      auto dir = value();
      if (!dir || dir->empty())
        fail("needs a folder");
      else
        options.resourceDir = std::string(*dir);
    } else if (name == "--window") {
      auto size = value();
      if (!size || !parseSize(*size, options.pixelWidth, options.pixelHeight)) fail("needs WxH");
      options.sizeGiven = true;
    } else if (name == "--seed") {
      auto seed = value();
      if (!seed || !parseWhole(*seed, options.seed)) fail("needs a whole number");
    } else if (name == "--epoch") {
      auto epoch = value();
      int64_t seconds = 0;
      if (!epoch || !parseWhole(*epoch, seconds))
        fail("needs whole seconds");
      else
        options.epoch = seconds;
    } else {
      parsed.rest.emplace_back(arg);
    }
  }
  return parsed;
}

PlatformRunner::PlatformRunner(PlatformOptions options) : options_(std::move(options)) {
  if (options_.resourceDir.empty()) options_.resourceDir = defaultResourceDir();
  const bool headless = options_.headless;
  // A driven page draws into its canvas, on the manual clock.
  const bool offScreen = headless && !kInPage;
  engine_ = std::make_unique<Engine>(headless ? Engine::ClockMode::Manual : Engine::ClockMode::Real,
                                     options_.pixelWidth, options_.pixelHeight);

  seed_ = options_.seed != 0 ? options_.seed : seedFromTime();
  engine_->random().seed(seed_);
  if (options_.epoch) {
    Engine* engine = engine_.get();
    engine_->setWallClock([engine, epoch = *options_.epoch] {
      return saturatingAdd(epoch, static_cast<int64_t>(engine->now() / 1000.0));
    });
  }

  VideoConfig video;
  video.resourceDir = options_.resourceDir;
  video.headless = offScreen;
  video.pixelWidth = options_.pixelWidth;
  video.pixelHeight = options_.pixelHeight;
  video.fullscreen = options_.fullscreen;
  video.fitToDisplay = !options_.sizeGiven;
  video.title = options_.windowTitle;
  video.windowStateFile = options_.windowStateFile;
  video.iconFile = "images/app-icon.png";
  video_ = Video::create(*engine_, video);
  if (!video_ && !offScreen) throw std::runtime_error("no window could be opened");
  if (!video_) log::info("platform: running without drawing");

  if (!headless) audio_ = SdlAudio::create(*engine_, options_.resourceDir);
  if (!audio_) audio_ = std::make_unique<SilentAudio>(*engine_, options_.resourceDir);

  if (headless) {
    ui_ = std::make_unique<HeadlessNativeUi>(*engine_);
  } else {
    ui_ = std::make_unique<SdlNativeUi>(*engine_, video_->window());
  }
  engine_->audio = audio_.get();
  engine_->ui = ui_.get();
  engine_->renderEveryFrame = !offScreen;
  if (headless && options_.checkRedraw && video_) startRedrawCheck(video);
}

void PlatformRunner::startRedrawCheck(VideoConfig config) {
  config.fullRedraw = true;
  auto whole = Video::create(*engine_, config);  // takes engine.renderer; handed back below
  if (!whole) throw std::runtime_error("no second frame for the redraw check");
  const char* keep = std::getenv("BRIND_REDRAW_CHECK_DIR");
  // Six comparisons a second of game time.
  redrawCheck_ = std::make_unique<RedrawCheck>(*video_, std::move(whole), 10, keep ? keep : "");
  engine_->renderer = redrawCheck_.get();
  engine_->renderEveryFrame = true;
}

PlatformRunner::~PlatformRunner() {
  engine_->ui = nullptr;
  engine_->audio = nullptr;
  engine_->renderer = nullptr;
  ui_.reset();
  audio_.reset();
  redrawCheck_.reset();
  video_.reset();
}

int PlatformRunner::run(std::function<nlohmann::json()> appState) {
#if defined(__EMSCRIPTEN__)
  return runPage(std::move(appState));
#else
  catchStopSignals();
  if (options_.headless && options_.driver)
    return runDriver(std::cin, std::cout, std::move(appState));
  if (options_.headless) return runHeadless();
  return runWindow();
#endif
}

bool PlatformRunner::runsAfterReturn() const {
  return kInPage;
}

std::function<bool()> PlatformRunner::laterFilesArrived() const {
#if defined(__EMSCRIPTEN__)
  return &web::laterFilesArrived;
#else
  return {};
#endif
}

std::optional<bool> PlatformRunner::chosenDoublePictures() const {
#if defined(__EMSCRIPTEN__)
  return web::pageTakesDoublePictures();
#else
  return std::nullopt;
#endif
}

int PlatformRunner::runDriver(std::istream& in, std::ostream& out,
                              std::function<nlohmann::json()> appState) {
  Driver driver(*engine_, options_.resourceDir, std::move(appState));
  if (video_) driver.onResize([video = video_.get()](int w, int h) { video->resizeFrame(w, h); });
  driver.run(in, out, [] { return gStopSignal != 0; });
  // The end of the commands or a signal is a way out like any other.
  takeStopSignal();
  if (!engine_->quitRequested()) engine_->quit(0);
  return engine_->exitCode();
}

namespace {

// With BRIND_FRAME_STATS set, the window loop reports its frames on stderr
// for bench/window_cpu: the wall-clock moment of the first presented frame,
// every frame slower than one budget, and each second's frames and presents.
class FrameStats {
 public:
  explicit FrameStats(const Video& video) : video_(video), on_(std::getenv("BRIND_FRAME_STATS")) {}
  void frame(double engineMs, std::chrono::steady_clock::duration took) {
    if (!on_) return;
    double ms = std::chrono::duration<double, std::milli>(took).count();
    uint64_t presents = video_.presentCount();
    if (presents > 0 && !firstReported_) {
      firstReported_ = true;
      auto wall = std::chrono::system_clock::now().time_since_epoch();
      log::info("frame-stats first-present wall_ms=%lld",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()));
    }
    if (ms > 1000.0 / 60.0) log::info("frame-stats slow t=%.0f ms=%.2f", engineMs, ms);
    ++frames_;
    longest_ = std::max(longest_, ms);
    if (engineMs - secondStart_ >= 1000) {
      uint64_t pixels = video_.drawnPixelCount();
      log::info("frame-stats second t=%.0f frames=%d presents=%llu longest=%.2f drawn=%.1f",
                engineMs, frames_, static_cast<unsigned long long>(presents - presentsAt_),
                longest_, double(pixels - pixelsAt_) / 1e6);
      secondStart_ = engineMs;
      frames_ = 0;
      longest_ = 0;
      presentsAt_ = presents;
      pixelsAt_ = pixels;
    }
  }

 private:
  const Video& video_;
  bool on_;
  bool firstReported_ = false;
  int frames_ = 0;
  double longest_ = 0, secondStart_ = 0;
  uint64_t presentsAt_ = 0, pixelsAt_ = 0;
};

// Work posted from another thread (a reply, a sound's end) wakes the loop
// with an event of its own; the event itself carries nothing.
Uint32 wakeEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

void wakeWindowLoop() {
  SDL_Event event{};
  event.type = wakeEventType();
  SDL_PushEvent(&event);
}

}  // namespace

// A still screen costs nothing: when a frame showed no change and nothing the
// engine runs falls due within the next frame, the loop lets the sound device
// rest and waits for input, for work posted from another thread or for the
// next due time instead of ticking; with nothing due at all it waits for
// input alone, so that no thread of the game wakes.
bool PlatformRunner::sleepUntilDue() {
  constexpr double kFrameMs = 1000.0 / 60.0;
  const double due = engine_->msUntilDue();
  if (due <= kFrameMs) return false;
  const double wait = std::min(due, audio_->rest());
  if (wait >= double(std::numeric_limits<int>::max())) {
    SDL_WaitEvent(nullptr);
  } else {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait)));
  }
  return true;
}

int PlatformRunner::runWindow() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  FrameStats stats(*video_);
  wakeEventType();  // registered here, on the event thread
  engine_->setPostWaker(&wakeWindowLoop);
  auto next = Clock::now();
  while (!engine_->quitRequested()) {
    // The window closed or a signal came: the game may still ask the player
    // something before it goes.
    if (!video_->pumpEvents() || takeStopSignal()) {
      engine_->quit(0);
      if (engine_->quitRequested()) break;
    }
    auto started = Clock::now();
    const uint64_t presents = video_->presentCount();
    engine_->runFrame();
    stats.frame(engine_->now(), Clock::now() - started);
    if (video_->presentCount() == presents && sleepUntilDue()) {
      next = Clock::now();
      continue;
    }
    // Presenting waits for the display's refresh; without vsync this keeps
    // the loop near 60 frames a second instead of spinning.
    next += kFrame;
    auto now = Clock::now();
    if (next > now) {
      SDL_Delay(static_cast<Uint32>(
          std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    } else {
      next = now;
    }
  }
  engine_->setPostWaker(nullptr);
  return engine_->exitCode();
}

int PlatformRunner::runHeadless() {
  while (!engine_->quitRequested()) {
    if (takeStopSignal()) {
      engine_->quit(0);
      continue;
    }
    if (engine_->now() >= options_.headlessLimitMs) {
      log::info("platform: stopped after %.0f ms of game time", engine_->now());
      break;
    }
    engine_->runFrame();
  }
  return engine_->exitCode();
}

}  // namespace engine
