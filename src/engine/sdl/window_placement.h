// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the game's window opens and what it remembers of itself between runs,
// as plain geometry: no display is needed to work it out.
//   First start: the largest 16:9 window whose frame fits the usable area of
//   its display (the desktop less panels and docks), centred there: on a 4:3
//   screen as wide as the frame lets it be.
//   Never smaller than 800 x 450, below which the words are hard to read.
//   Later starts: the size, position, maximised and full-screen state the
//   player left, unless that window no longer lies on any display.
//   An explicit size (--window WxH) wins over both, centred on the display.
#include <optional>
#include <utility>
#include <vector>

namespace engine {

inline constexpr int kMinimumWindowWidth = 800, kMinimumWindowHeight = 450;

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// What the window manager draws around the client area (title bar, borders).
struct WindowFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The window as the player left it. `normal` is its client area when neither
// maximised nor full screen, which is also where it returns from either.
struct WindowState {
  WindowRect normal;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

// The largest client area of 16:9 (to the pixel) whose frame fits `usable`,
// centred in it. Empty (zero size) when not even a 16 x 9 one fits.
WindowRect largestWidescreen(const WindowRect& usable, const WindowFrame& frame = {});

// A client area of the given size whose frame is centred in `usable`; it may
// stick out when it is bigger.
WindowRect centredIn(const WindowRect& usable, int width, int height,
                     const WindowFrame& frame = {});

bool liesWithin(const WindowRect& inner, const WindowRect& outer);

// Whether the client area lies whole within the usable area of one display.
bool fitsSomeDisplay(const WindowRect& window, const std::vector<WindowRect>& usableAreas);

struct PlacementRequest {
  std::vector<WindowRect> usableAreas;  // one per display, the opening display first
  std::optional<WindowState> remembered;
  std::optional<std::pair<int, int>> askedSize;  // --window WxH
  bool askedFullscreen = false;
  WindowFrame frame;  // as far as it is known before the window is shown
};

// A size no smaller than the minimum on either side.
std::pair<int, int> atLeastMinimum(int width, int height);

// The state to open the window in; an asked size below the minimum is
// raised to it. Without any display it keeps the asked size, or 1366 x 768,
// at the origin.
WindowState placeWindow(const PlacementRequest& request);

}  // namespace engine
