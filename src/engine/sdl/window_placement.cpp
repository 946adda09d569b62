// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/window_placement.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kFallbackWidth = 1366, kFallbackHeight = 768;

}  // namespace

// The whole room on the side that limits it: whole steps of 16 x 9 would
// leave up to 15 pixels unused (a 1024-wide screen with thin borders gave
// 1008 x 567).
WindowRect largestWidescreen(const WindowRect& usable, const WindowFrame& frame) {
  const int roomW = usable.width - frame.left - frame.right;
  const int roomH = usable.height - frame.top - frame.bottom;
  if (roomW < 16 || roomH < 9) return {usable.x, usable.y, 0, 0};
  int width = roomW, height = roomW * 9 / 16;
  if (height > roomH) {
    height = roomH;
    width = roomH * 16 / 9;
  }
  return centredIn(usable, width, height, frame);
}

std::pair<int, int> atLeastMinimum(int width, int height) {
  return {std::max(width, kMinimumWindowWidth), std::max(height, kMinimumWindowHeight)};
}

WindowRect centredIn(const WindowRect& usable, int width, int height, const WindowFrame& frame) {
  const int outerW = width + frame.left + frame.right;
  const int outerH = height + frame.top + frame.bottom;
  return {usable.x + (usable.width - outerW) / 2 + frame.left,
          usable.y + (usable.height - outerH) / 2 + frame.top, width, height};
}

bool liesWithin(const WindowRect& inner, const WindowRect& outer) {
  return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool fitsSomeDisplay(const WindowRect& window, const std::vector<WindowRect>& usableAreas) {
  return std::any_of(usableAreas.begin(), usableAreas.end(),
                     [&](const WindowRect& area) { return liesWithin(window, area); });
}

WindowState placeWindow(const PlacementRequest& request) {
  WindowState state;
  state.fullscreen = request.askedFullscreen;
  std::optional<std::pair<int, int>> asked;
  if (request.askedSize)
    asked = atLeastMinimum(request.askedSize->first, request.askedSize->second);
  if (request.usableAreas.empty()) {
    auto [w, h] = asked.value_or(std::pair{kFallbackWidth, kFallbackHeight});
    state.normal = {0, 0, w, h};
    return state;
  }
  const WindowRect& home = request.usableAreas.front();
  if (asked) {
    state.normal = centredIn(home, asked->first, asked->second, request.frame);
    return state;
  }
  if (request.remembered && fitsSomeDisplay(request.remembered->normal, request.usableAreas)) {
    state = *request.remembered;
    state.fullscreen = state.fullscreen || request.askedFullscreen;
    return state;
  }
  state.normal = largestWidescreen(home, request.frame);
  if (state.normal.width == 0) state.normal = {home.x, home.y, home.width, home.height};
  return state;
}

}  // namespace engine
