// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/sdl/window_state_file.h"
#include "engine/system_text.h"

namespace engine {
namespace {

constexpr Uint32 kPlacedStates =
    SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED;

// Usable areas of every display, the one a centred window opens on first.
std::vector<WindowRect> usableAreas() {
  std::vector<WindowRect> areas;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

void setIcon(SDL_Window* window, const std::string& file) {
  if (file.empty()) return;
  SDL_Surface* icon = IMG_Load(file.c_str());
  if (!icon) {
    log::warning("window: no icon from %s: %s", file.c_str(), IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

RenderDriverChoice chooseRenderDriver() {
  const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
    const bool pick = wanted && *wanted ? SDL_strcasecmp(wanted, info.name) == 0
                                        : (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    if (!pick) continue;
    const std::string_view name = info.name;
    unsigned flags = 0;
    if (name.starts_with("opengl")) flags = SDL_WINDOW_OPENGL;
    if (name == "metal") flags = SDL_WINDOW_METAL;
    return {i, flags};
  }
  return {};
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, unsigned rendererFlags) {
  PlacementRequest request;
  request.usableAreas = usableAreas();
  if (!options.stateFile.empty())
    request.remembered = readWindowState(pathFromUtf8(options.stateFile));
  request.askedSize = options.askedSize;
  request.askedFullscreen = options.fullscreen;
  const WindowState placed = placeWindow(request);
  Placing placing = Placing::Fit;
  if (options.askedSize) placing = Placing::Centre;
  if (!options.askedSize && request.remembered && placed.normal == request.remembered->normal)
    placing = Placing::Keep;

  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (placed.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (placed.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#if defined(__EMSCRIPTEN__)
  // A page's canvas takes the page's size in the screen's own pixels; a
  // browser goes full screen only at a key or a tap, never at start.
  flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  const bool anywhere = request.usableAreas.empty();
  const int x = anywhere ? int(SDL_WINDOWPOS_CENTERED) : placed.normal.x;
  const int y = anywhere ? int(SDL_WINDOWPOS_CENTERED) : placed.normal.y;
  const WindowRect& r = placed.normal;
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), x, y, r.width, r.height, flags | rendererFlags);
  // Without the renderer's flags the game still draws, in software.
  if (!window && rendererFlags != 0) {
    window = SDL_CreateWindow(options.title.c_str(), x, y, r.width, r.height, flags);
  }
  if (!window) {
    log::error("video: cannot open a window: %s", SDL_GetError());
    return nullptr;
  }
  setIcon(window, options.iconFile);
#if !defined(__EMSCRIPTEN__)
  // A page's canvas has the page's size, and a phone held sideways is less
  // than 450 high: there a minimum would stretch the frame past the screen.
  SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
#endif
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, options, placed, placing));
}

SdlWindow::SdlWindow(SDL_Window* window, WindowOptions options, WindowState opened, Placing placing)
    : window_(window),
      options_(std::move(options)),
      normal_(opened.normal),
      maximized_(opened.maximized),
      awaitingFrame_(placing),
      fullscreen_(opened.fullscreen) {}

SdlWindow::~SdlWindow() {
  saveState();
  SDL_DestroyWindow(window_);
}

void SdlWindow::show() {
  SDL_ShowWindow(window_);
  placeWithFrame();
}

// The window manager tells its title bar and borders only once the window is
// mapped, some a moment after, and places a new window's frame, not its
// client area, where it was asked. So once they are known the window is
// placed again, once: a first start's window shrinks until its frame fits the
// usable area, an asked size is centred with its frame, a remembered window
// goes back to exactly where it was. Nothing moves when the player has
// resized the window by then.
void SdlWindow::placeWithFrame() {
  if (awaitingFrame_ == Placing::Done || (SDL_GetWindowFlags(window_) & kPlacedStates)) return;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    return;
  if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
  const Placing placing = awaitingFrame_;
  awaitingFrame_ = Placing::Done;
  SDL_Rect u;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &u) != 0) return;
  const WindowRect usable{u.x, u.y, u.w, u.h};
  WindowRect target = normal_;
  if (placing == Placing::Fit) target = largestWidescreen(usable, frame);
  if (placing == Placing::Centre) target = centredIn(usable, normal_.width, normal_.height, frame);
  if (target.width == 0) return;
  WindowRect now;
  SDL_GetWindowPosition(window_, &now.x, &now.y);
  SDL_GetWindowSize(window_, &now.width, &now.height);
  if (now == target) return;
  SDL_SetWindowSize(window_, target.width, target.height);
  SDL_SetWindowPosition(window_, target.x, target.y);
  noteNormalBounds();
}

void SdlWindow::handle(const SDL_WindowEvent& event) {
  if (awaitingFrame_ != Placing::Done) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // A size the player chose ends the wait for the frame.
    if (width != normal_.width || height != normal_.height) awaitingFrame_ = Placing::Done;
    placeWithFrame();
  }
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) keepMinimumSize();
  if (event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    noteNormalBounds();
  // A minimised window forgets whether it was maximised; the last seen state stands.
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (!(flags & SDL_WINDOW_MINIMIZED)) maximized_ = (flags & SDL_WINDOW_MAXIMIZED) != 0;
}

// Without a window manager (or with one that ignores the hint) nothing keeps
// the window from being made smaller than its minimum: it grows back.
// A page's canvas keeps the page's size: it has no minimum.
void SdlWindow::keepMinimumSize() {
#if !defined(__EMSCRIPTEN__)
  if (SDL_GetWindowFlags(window_) & kPlacedStates) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const auto [w, h] = atLeastMinimum(width, height);
  if (w != width || h != height) SDL_SetWindowSize(window_, w, h);
#endif
}

void SdlWindow::noteNormalBounds() {
  if (SDL_GetWindowFlags(window_) & (kPlacedStates | SDL_WINDOW_HIDDEN)) return;
  WindowRect r;
  SDL_GetWindowPosition(window_, &r.x, &r.y);
  SDL_GetWindowSize(window_, &r.width, &r.height);
  if (r.width > 0 && r.height > 0) normal_ = r;
}

bool SdlWindow::isFullscreen() const {
  return fullscreen_;
}

void SdlWindow::setFullscreen(bool fullscreen) {
  if (fullscreen) noteNormalBounds();
  fullscreen_ = fullscreen;
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (fullscreen || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
  // Back to the size and place it had before, whatever the window manager recalls.
  SDL_SetWindowSize(window_, normal_.width, normal_.height);
  SDL_SetWindowPosition(window_, normal_.x, normal_.y);
}

WindowState SdlWindow::state() const {
  return {normal_, maximized_, fullscreen_};
}

void SdlWindow::saveState() const {
  if (!options_.stateFile.empty()) writeWindowState(pathFromUtf8(options_.stateFile), state());
}

}  // namespace engine
