// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's values as SDL takes them: rectangles, blend modes, colours as
// bytes, and the filters an object asks for.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/damage_tracker.h"
#include "engine/display.h"

namespace engine {

inline SDL_Rect toSdl(const PixelRect& r) {
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}
inline PixelRect fromSdl(const SDL_Rect& r) {
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

inline SDL_BlendMode sdlBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Multiply:
      return SDL_BLENDMODE_MUL;
    case BlendMode::Add:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Normal:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

inline Uint8 toByte(double v) {
  return Uint8(std::clamp(std::lround(v * 255), 0L, 255L));
}

// Multiply blending takes premultiplied colours (see premultiply()).
inline SDL_Color vertexColor(const Color& c, double alpha, BlendMode blend) {
  double a = c.a * alpha;
  double k = blend == BlendMode::Multiply ? a : 1;
  return {toByte(c.r * k), toByte(c.g * k), toByte(c.b * k), toByte(a)};
}

inline double roundToHalf(double v) {
  return std::round(v * 2) / 2;
}

inline bool hasHue(const DisplayObject& o) {
  return o.fillEffect.type == FillEffect::Type::HueRotate &&
         std::fmod(std::fabs(roundToHalf(o.fillEffect.angle)), 360.0) != 0;
}
inline bool hasBlur(const DisplayObject& o) {
  return o.fillEffect.type == FillEffect::Type::Blur && o.fillEffect.blurSize > 0;
}

// A text is drawn from premultiplied pixels when it multiplies, unless a mask
// or blur makes its own look.
inline bool textTakesPremultiplied(const Text& t) {
  return t.blendMode == BlendMode::Multiply && !(t.mask || hasBlur(t));
}

}  // namespace engine
