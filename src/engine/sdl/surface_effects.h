// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixel work done on surfaces before they become textures: premultiplying for
// multiply blending, hue rotation, Gaussian blur and image masks. Every
// function takes and keeps SDL_PIXELFORMAT_ARGB8888 surfaces.
#include <memory>

#include <SDL.h>

#include "engine/display.h"

namespace engine {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new ARGB8888 surface of the given size, fully transparent.
SurfacePtr newArgbSurface(int width, int height);
// An ARGB8888 copy of any surface (nullptr stays nullptr).
SurfacePtr toArgb(SDL_Surface* source);
// A copy of one rectangle of an ARGB8888 surface (clipped to it).
SurfacePtr cropArgb(SDL_Surface* source, const SDL_Rect& rect);
// A copy of any surface with `margin` transparent pixels added on every side.
SurfacePtr paddedArgb(SDL_Surface* source, int margin);

// A smaller copy of an ARGB8888 surface by area averaging: each new pixel is
// the mean of the source pixels it covers, weighted by their alpha, so that
// edges stay sharp and transparent pixels do not darken their neighbours.
SurfacePtr shrinkArgb(SDL_Surface* source, int width, int height);
// Whether every pixel is fully opaque.
bool isOpaque(SDL_Surface* surface);

// Colour channels scaled by alpha, in place: multiply blending with a
// premultiplied source darkens by exactly the source's coverage.
void premultiply(SDL_Surface* surface);

// The standard hue-rotation colour matrix (row-major 3 × 3, luminance kept).
struct HueMatrix {
  double m[9];
};
HueMatrix hueMatrix(double degrees);
Color hueRotate(const Color& color, double degrees);
void hueRotate(SDL_Surface* surface, double degrees);

// Gaussian blur with the given sigma in pixels, approximated by three box
// passes per axis; pixels beyond the edges repeat the edge.
void gaussianBlur(SDL_Surface* surface, double sigmaPixels);
// How far a blur of this sigma visibly reaches beyond what it blurs: three
// sigmas, where the bell has fallen below half a percent.
double blurReach(double sigma);

// Where each target pixel falls on the mask: target pixel (i, j) samples the
// mask at u = (i + 0.5) * uScale + uOffset, v = (j + 0.5) * vScale + vOffset
// (mask pixels). Outside the mask counts as black.
struct MaskPlacement {
  double uScale = 1, uOffset = 0, vScale = 1, vOffset = 0;
};
// Multiplies every pixel's alpha by the mask's brightness there (white shows,
// black hides; transparent mask pixels count as black).
void applyMask(SDL_Surface* target, SDL_Surface* mask, const MaskPlacement& placement);

}  // namespace engine
