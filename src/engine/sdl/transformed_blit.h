// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing a picture turned, scaled or mirrored straight onto a 32-bit
// surface, blending normally. Each target pixel is worked out from its own
// position alone, so a frame drawn in clipped pieces is the same pixel for
// pixel as one drawn whole, and only the pixels inside the clip and the
// picture's outline are touched: no turned copy of the whole picture is made
// first. Colours are interpolated premultiplied, so transparent pixels do not
// darken their neighbours; edges are smoothed over one target pixel.
#include <cstdint>

#include <SDL.h>

#include "engine/display.h"

namespace engine {

struct BlitSource {
  const uint32_t* pixels = nullptr;  // ARGB8888
  int pitchPixels = 0;               // pixels from one row to the next
  int width = 0, height = 0;
  // Colours already multiplied by alpha: faster, as nothing is converted.
  bool premultiplied = false;
  // Every pixel fully opaque (a photograph): copies can skip per-pixel opacity.
  bool opaque = false;
};

struct BlitModulation {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class BlitSampling { Nearest, Bilinear };

// Blends `source` onto `target` (ARGB8888 or XRGB8888) where `toTarget` puts
// it: source pixel coordinates (0..width, 0..height: the picture's corners)
// to target pixel coordinates. Colours are multiplied by the modulation's,
// opacity by its alpha. Nothing outside `clip` changes. Nearest sampling
// draws the pixels whose centres fall inside the picture, with hard edges.
void blendTransformed(SDL_Surface* target, const SDL_Rect& clip, const BlitSource& source,
                      const Affine& toTarget, BlitModulation modulation, BlitSampling sampling);

// Blends one colour (straight alpha) over `rect` of `target`, inside `clip`.
void blendFill(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, SDL_Color colour);

// Upright copies at whole pixels with a tint or opacity (blended normally,
// or multiplied: a premultiplied source darkens by its coverage) with the
// arithmetic of SDL's own software blending (x / 255 cut down), so the
// pixels are the ones SDL draws, a row at a time in a loop the compiler
// turns into vector instructions. `source` is not premultiplied; its
// top-left pixel lands on (x, y).
void blendModulatedCopy(SDL_Surface* target, const SDL_Rect& clip, const BlitSource& source, int x,
                        int y, BlitModulation modulation, bool multiply = false);

}  // namespace engine
