// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Handing frames to the screen. The frame is kept between presents: in a
// target texture in a window (the back buffer is lost at each present), in
// the software frame otherwise. Without a real graphics driver (no render
// node, or OpenGL running on the processor) the window is drawn in software
// into its own memory and only the changed rectangles are sent on.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/damage_tracker.h"
#include "engine/sdl/canvas.h"

namespace engine {

class Presenter {
 public:
  // `dropTextures` lets go of every texture of the old renderer when the
  // window surface takes its place.
  Presenter(Canvas& canvas, DamageTracker& damage, std::function<void()> dropTextures)
      : canvas_(canvas), damage_(damage), dropTextures_(std::move(dropTextures)) {}

  void setWindow(SDL_Window* window) { window_ = window; }

  // Without a render node Mesa has nothing but its software rasterisers (or
  // LIBGL_ALWAYS_SOFTWARE asks for them).
  static bool processorOnlyGraphics();
  // The window's memory as the frame from the start; false (and nothing
  // drawn in software) when the window has none.
  bool openWindowSurfaceFirst();
  // Trades a renderer of OpenGL on the processor for the window's memory.
  bool presentThroughWindowSurface();
  // (Re)makes the software frame at the window surface's size.
  bool openWindowSurface();
  bool presentsBySurface() const { return presentsBySurface_; }

  // Makes sure the kept frame matches the output; false when there is none
  // and every frame is drawn whole into the back buffer.
  bool ensureKeptFrame();
  SDL_Texture* kept() const { return kept_; }
  void dropKept();
  // The rectangles drawn since the last present.
  void drawnRects(const std::vector<PixelRect>& rects);
  void present();
  uint64_t presentCount() const { return presents_; }

  bool drawn = false;         // the kept frame holds a whole picture
  bool presentAgain = false;  // the window was uncovered: show the kept frame

 private:
  bool softwareOpenGl() const;

  Canvas& canvas_;
  DamageTracker& damage_;
  std::function<void()> dropTextures_;
  SDL_Window* window_ = nullptr;
  SDL_Texture* kept_ = nullptr;
  bool presentsBySurface_ = false;
  std::vector<PixelRect> lastRects_;  // drawn since the last present
  uint64_t presents_ = 0;
};

}  // namespace engine
