// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every part of the SDL backend draws with: the renderer, the software
// frame when there is one, the picture and text makers, the frame count that
// ages the caches.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/sdl/image_cache.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/text_renderer.h"

namespace engine {

struct Canvas {
  SDL_Renderer* renderer = nullptr;
  // The frame in memory: headless, or in a window without a real graphics
  // driver (drawn in software, only its changed rectangles sent on).
  SurfacePtr target;
  bool softwareRenderer = false;
  bool headless = false;
  std::unique_ptr<ImageCache> images;
  std::unique_ptr<TextRenderer> text;
  uint64_t frame = 0;

  // Smooth in a window; headless frames stay on the software renderer's
  // fast path of nearest pixels.
  SDL_ScaleMode scaleMode() const { return headless ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }
  void reportOnce(const std::string& what) {
    if (reported_.insert(what).second) std::fprintf(stderr, "video: %s\n", what.c_str());
  }

 private:
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
