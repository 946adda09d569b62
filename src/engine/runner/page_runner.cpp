// SPDX-License-Identifier: GPL-3.0-or-later
// The runner in a browser page: each of the browser's animation frames runs
// one frame of the game, and the page's script reaches the automation driver
// through functions of the module. Only the browser build has any of this.
#if defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "engine/headless/driver.h"
#include "engine/runner/platform_runner.h"
#include "engine/sdl/video.h"
#include "engine/web/page.h"

namespace engine {

// What the module's exported functions reach: the one runner of the page.
struct PageExports {
  static PlatformRunner* runner;
  static std::string answer;  // the last answer, kept until the next call

  static const char* drive(std::string_view command);
  static void frameAfterAnswer(void*);
  static std::string contentToPage(double x, double y);
  static void toggleFullscreen();

  // The main thread's time in the game's frames, for the page's measurements.
  struct FrameTimes {
    int frames = 0;
    double totalMs = 0, longestMs = 0;
  };
  static FrameTimes frameTimes;
  static std::string takeFrameTimes();
};

PlatformRunner* PageExports::runner = nullptr;
std::string PageExports::answer;
PageExports::FrameTimes PageExports::frameTimes;

namespace {

std::string serialised(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool isAdvance(std::string_view command) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  command.remove_prefix(start);
  return command.substr(0, command.find_first_of(" \t")) == "advance";
}

}  // namespace

int PlatformRunner::runPage(std::function<nlohmann::json()> appState) {
  PageExports::runner = this;
  pageDriver_ = std::make_unique<Driver>(*engine_, options_.resourceDir, std::move(appState));
  web::runEachAnimationFrame([this] { pageFrame(); });
  return 0;
}

// A live page runs on the browser's clock; a driven one (--driver) moves only
// when its driver says so, and the player's own input is set aside.
void PlatformRunner::pageFrame() {
  const double started = emscripten_get_now();
  const uint64_t presents = video_ ? video_->presentCount() : 0;
  if (options_.driver) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  } else {
    if (video_) video_->pumpEvents();  // a page is never asked to close
    engine_->runFrame();
  }
  if (video_ && video_->presentCount() != presents) web::markFirstFrame();
  web::keepWrittenFiles();
  const double took = emscripten_get_now() - started;
  PageExports::FrameTimes& times = PageExports::frameTimes;
  ++times.frames;
  times.totalMs += took;
  times.longestMs = std::max(times.longestMs, took);
  if (engine_->quitRequested() || pageDriver_->finished()) {
    web::stopAnimationFrames();
    web::showClosedPage();
  }
}

const char* PageExports::drive(std::string_view command) {
  if (!runner || !runner->pageDriver_) {
    answer = serialised({{"error", "the game has not started yet"}});
    return answer.c_str();
  }
  PlatformRunner& r = *runner;
  if (!r.options_.driver && isAdvance(command)) {
    answer = serialised(
        {{"error", "advance: this page runs on the browser's clock (start it with --driver)"}});
    return answer.c_str();
  }
  const uint64_t presents = r.video_ ? r.video_->presentCount() : 0;
  answer = serialised(r.pageDriver_->execute(command));
  if (r.video_ && r.video_->presentCount() != presents) web::markFirstFrame();
  web::keepWrittenFiles();
  // The frame that must come after the answer (raise) runs once the page's
  // script has it.
  emscripten_async_call(&PageExports::frameAfterAnswer, nullptr, 0);
  return answer.c_str();
}

void PageExports::frameAfterAnswer(void*) {
  if (runner && runner->pageDriver_) runner->pageDriver_->runFrameAfterAnswer();
}

// A content point in the page's CSS pixels (the canvas fills the page).
std::string PageExports::contentToPage(double x, double y) {
  if (!runner) return "null";
  const ContentArea& area = runner->engine_->content();
  double ratio = 1.0;
  if (SDL_Window* window = runner->video_ ? runner->video_->window() : nullptr) {
    int points = 0, pixels = 0, height = 0;
    SDL_GetWindowSize(window, &points, &height);
    SDL_GetWindowSizeInPixels(window, &pixels, &height);
    if (points > 0 && pixels > 0) ratio = double(pixels) / points;
  }
  const double px = (x * area.scale + area.offsetX) / ratio;
  const double py = (y * area.scale + area.offsetY) / ratio;
  return serialised(nlohmann::json::array({px, py}));
}

// Frames since the last call: {"frames", "total_ms", "longest_ms"}.
std::string PageExports::takeFrameTimes() {
  const FrameTimes times = std::exchange(frameTimes, {});
  return serialised(
      {{"frames", times.frames}, {"total_ms", times.totalMs}, {"longest_ms", times.longestMs}});
}

void PageExports::toggleFullscreen() {
  if (runner && runner->video_) runner->video_->setFullscreen(!runner->video_->isFullscreen());
}

}  // namespace engine

// The module's functions; page.js wraps them as Module.driver,
// Module.contentToPage, Module.frameTimes and Module.toggleFullscreen.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* brind_driver(const char* command) {
  return engine::PageExports::drive(command ? command : "");
}

EMSCRIPTEN_KEEPALIVE const char* brind_content_to_page(double x, double y) {
  static std::string answer;
  answer = engine::PageExports::contentToPage(x, y);
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* brind_frame_times() {
  static std::string answer;
  answer = engine::PageExports::takeFrameTimes();
  return answer.c_str();
}

// What the page's keyboard input typed (page.js: an on-screen keyboard types
// into the shell's hidden input, not as key presses).
EMSCRIPTEN_KEEPALIVE void brind_type_text(const char* text) {
  if (engine::PageExports::runner && text) engine::PageExports::runner->engine().injectText(text);
}

// A key the on-screen keyboard pressed without a key event of its own
// ("backspace").
EMSCRIPTEN_KEEPALIVE void brind_press_key(const char* name) {
  if (!engine::PageExports::runner || !name) return;
  engine::PageExports::runner->engine().injectKey(name, true);
  engine::PageExports::runner->engine().injectKey(name, false);
}

EMSCRIPTEN_KEEPALIVE void brind_toggle_fullscreen() {
  engine::PageExports::toggleFullscreen();
}

}  // extern "C"
#endif
