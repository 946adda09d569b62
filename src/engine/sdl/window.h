// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's window on SDL: opened once, hidden, with the flags of the renderer
// that will draw into it (a GL renderer on a window without SDL_WINDOW_OPENGL
// makes SDL destroy and re-create the window: a flash and tens of
// milliseconds); placed as window_placement decides; with the game's icon and
// title. It keeps track of its normal size and position while the player moves
// it, comes back to them on leaving full screen, and writes its state for the
// next start when it closes.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/sdl/window_placement.h"

struct SDL_Window;
struct SDL_WindowEvent;

namespace engine {

struct WindowOptions {
  std::string title;
  std::string iconFile;  // a PNG; none when empty or unreadable
  // Where the state is remembered; empty: it is neither read nor written.
  std::string stateFile;
  std::optional<std::pair<int, int>> askedSize;  // else it fits the display
  bool fullscreen = false;
};

// The render driver SDL would pick for an accelerated renderer (honouring
// SDL_RENDER_DRIVER) and the window flags it needs.
struct RenderDriverChoice {
  int index = -1;  // -1: let SDL choose
  unsigned windowFlags = 0;
};
RenderDriverChoice chooseRenderDriver();

class SdlWindow {
 public:
  // Opens the window hidden; nullptr when SDL gives none (reason on stderr).
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options, unsigned rendererFlags);
  ~SdlWindow();  // writes the state, then closes
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Shows the window once its renderer exists. The window manager's frame is
  // known only from now on; the window is placed again with it, once.
  void show();
  void handle(const SDL_WindowEvent& event);
  bool isFullscreen() const;
  void setFullscreen(bool fullscreen);
  // The state the next start would open in.
  WindowState state() const;
  SDL_Window* get() const { return window_; }

 private:
  // How the window is placed again once its frame is known.
  enum class Placing { Fit, Centre, Keep, Done };
  SdlWindow(SDL_Window* window, WindowOptions options, WindowState opened, Placing placing);
  void placeWithFrame();
  void noteNormalBounds();
  void keepMinimumSize();
  void saveState() const;

  SDL_Window* window_;
  WindowOptions options_;
  WindowRect normal_;
  bool maximized_;
  Placing awaitingFrame_;
  bool fullscreen_;
};

}  // namespace engine
