// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window on a real X server. These tests run under xvfb-run
// (the X11Window.under_xvfb test) and skip anywhere else.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind SDL_syswm.h define macros such as None.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdlib>

#include "engine/sdl/window.h"

using namespace engine;

namespace {

uint64_t x11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return uint64_t(info.info.x11.window);
}

// The window is opened once, with the flags of the renderer that draws
// into it, so SDL never destroys it to make a new one (a flash at start).
TEST(X11Window, TheWindowIsOpenedOnceForItsRenderer) {
  if (!std::getenv("BRIND_X11_TESTS")) GTEST_SKIP() << "needs an X server (xvfb-run)";
  const RenderDriverChoice driver = chooseRenderDriver();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WindowOptions options;
  options.askedSize = {{640, 360}};
  auto window = SdlWindow::open(options, driver.windowFlags);
  ASSERT_TRUE(window);
  if ((SDL_GetWindowFlags(window->get()) & driver.windowFlags) != driver.windowFlags) {
    GTEST_SKIP() << "this X server offers no " << driver.windowFlags << " windows (no GL)";
  }
  const uint64_t before = x11Window(window->get());
  ASSERT_NE(before, 0u);
  SDL_Renderer* renderer = SDL_CreateRenderer(window->get(), driver.index,
                                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  EXPECT_EQ(x11Window(window->get()), before);
  SDL_DestroyRenderer(renderer);
  window.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
