// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the game's window with its renderer, against a plain window that
// learns of its renderer's needs only afterwards (SDL then destroys and
// re-creates it for a GL renderer). Needs a display: run under xvfb-run on a
// machine without one. A process pays for its first window most (the GL
// libraries load then), and the game opens one window per run, so every
// opening happens in a fresh child process, from the first window call to the
// first presented frame. WindowOpening runs both in turn and reports
// game / plain, and whether either window was re-created (its X11 window
// changed while the renderer was made).
#include <SDL.h>
#include <SDL_syswm.h>
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/sdl/window.h"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t nativeWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return uint64_t(info.info.x11.window);
}

struct Opened {
  double seconds = 0;
  bool recreated = false;
};

void present(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, 40, 90, 140, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
}

Opened openAsTheGameDoes() {
  const auto start = Clock::now();
  const engine::RenderDriverChoice driver = engine::chooseRenderDriver();
  engine::WindowOptions options;
  options.title = "window_bench";
  options.askedSize = {{1366, 768}};
  auto window = engine::SdlWindow::open(options, driver.windowFlags);
  const uint64_t before = nativeWindow(window->get());
  SDL_Renderer* renderer = SDL_CreateRenderer(window->get(), driver.index,
                                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  const uint64_t after = nativeWindow(window->get());
  window->show();
  present(renderer);
  Opened opened{std::chrono::duration<double>(Clock::now() - start).count(), before != after};
  SDL_DestroyRenderer(renderer);
  return opened;
}

Opened openPlain() {
  const auto start = Clock::now();
  SDL_Window* window = SDL_CreateWindow("window_bench", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 1366, 768, SDL_WINDOW_RESIZABLE);
  const uint64_t before = nativeWindow(window);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  const uint64_t after = nativeWindow(window);
  present(renderer);
  Opened opened{std::chrono::duration<double>(Clock::now() - start).count(), before != after};
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return opened;
}

// Runs `open` in a child process with SDL's video started there; nothing
// when the child cannot open a window.
std::optional<Opened> inChild(const std::function<Opened()>& open) {
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    Opened opened;
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) opened = open();
    if (ok && write(ends[1], &opened, sizeof opened) != sizeof opened) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  Opened opened;
  const bool got = child > 0 && read(ends[0], &opened, sizeof opened) == sizeof opened;
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  if (!got) return std::nullopt;
  return opened;
}

void BM_WindowOpening(benchmark::State& state) {
  double gameSeconds = 0, plainSeconds = 0;
  bool gameRecreated = false, plainRecreated = false;
  for (auto _ : state) {
    const auto game = inChild(openAsTheGameDoes);
    const auto plain = inChild(openPlain);
    if (!game || !plain) {
      state.SkipWithError("no window opens (run under xvfb-run)");
      return;
    }
    gameSeconds += game->seconds;
    plainSeconds += plain->seconds;
    gameRecreated = gameRecreated || game->recreated;
    plainRecreated = plainRecreated || plain->recreated;
  }
  const double n = double(state.iterations());
  state.counters["game_ms"] = gameSeconds / n * 1e3;
  state.counters["plain_ms"] = plainSeconds / n * 1e3;
  state.counters["game_over_plain"] = plainSeconds > 0 ? gameSeconds / plainSeconds : 0;
  state.counters["game_recreated"] = gameRecreated;
  state.counters["plain_recreated"] = plainRecreated;
}
BENCHMARK(BM_WindowOpening)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
