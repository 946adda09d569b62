// SPDX-License-Identifier: GPL-3.0-or-later
// Upright copies with a tint or opacity, a row at a time (see
// blendModulatedCopy in transformed_blit.h).
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/sdl/row_loop.h"
#include "engine/sdl/transformed_blit.h"

namespace engine {

namespace {

// x / 255, cut down, for x up to 255 * 255.
inline uint32_t by255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// by255 on two channels at once (bits 0-7 and 16-23, each up to 255 * 255).
inline uint32_t by255Lanes(uint32_t x) {
  return ((x + 0x00010001u + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

uint32_t* rowOf(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
}

// No branch inside: a channel of 255 multiplies and divides back to itself.
ROW_LOOP void modulatedRow(const uint32_t* __restrict from, uint32_t* __restrict to, int n,
                           uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    const uint32_t a = by255((s >> 24) * ma);
    const uint32_t r = by255(by255(((s >> 16) & 0xff) * mr) * a);
    const uint32_t g = by255(by255(((s >> 8) & 0xff) * mg) * a);
    const uint32_t b = by255(by255((s & 0xff) * mb) * a);
    const uint32_t keep = 255 - a;
    to[i] = (a + by255(keep * (d >> 24))) << 24 | (r + by255(keep * ((d >> 16) & 0xff))) << 16 |
            (g + by255(keep * ((d >> 8) & 0xff))) << 8 | (b + by255(keep * (d & 0xff)));
  }
}

// modulatedRow without a tint (a colour times 255 divides back to itself),
// two channels to a multiply: a fading picture is often the whole window.
ROW_LOOP void fadingRow(const uint32_t* __restrict from, uint32_t* __restrict to, int n,
                        uint32_t ma) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    const uint32_t a = by255((s >> 24) * ma), keep = 255 - a;
    const uint32_t rb = by255Lanes((s & 0x00ff00ffu) * a) + by255Lanes((d & 0x00ff00ffu) * keep);
    const uint32_t ag =
        (by255(((s >> 8) & 0xffu) * a) | a << 16) + by255Lanes(((d >> 8) & 0x00ff00ffu) * keep);
    to[i] = rb | ag << 8;
  }
}

// fadingRow for a picture without transparent pixels: every pixel's opacity
// is the copy's, so all four channels go through the same two multiplies.
ROW_LOOP void opaqueFadingRow(const uint32_t* __restrict from, uint32_t* __restrict to, int n,
                              uint32_t a) {
  const uint32_t keep = 255 - a;
  for (int i = 0; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    const uint32_t rb = by255Lanes((s & 0x00ff00ffu) * a) + by255Lanes((d & 0x00ff00ffu) * keep);
    const uint32_t ag =
        by255Lanes(((s >> 8) & 0x00ff00ffu) * a) + by255Lanes(((d >> 8) & 0x00ff00ffu) * keep);
    to[i] = rb | ag << 8;
  }
}

// Multiplied: d * s + d * (1 - s.a), each colour at most 255; the target's
// alpha stays.
ROW_LOOP void multipliedRow(const uint32_t* __restrict from, uint32_t* __restrict to, int n,
                            uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    const uint32_t keep = 255 - by255((s >> 24) * ma);
    auto channel = [keep](uint32_t source, uint32_t target) {
      // (source + keep) * target / 255 cut down, exact below 2 * 255 * 255.
      const uint32_t t = (target * (source + keep) + 1) * 257;
      return std::min<uint32_t>((t + (t >> 16)) >> 16, 255);
    };
    const uint32_t r = channel(by255(((s >> 16) & 0xff) * mr), (d >> 16) & 0xff);
    const uint32_t g = channel(by255(((s >> 8) & 0xff) * mg), (d >> 8) & 0xff);
    const uint32_t b = channel(by255((s & 0xff) * mb), d & 0xff);
    to[i] = (d & 0xff000000u) | r << 16 | g << 8 | b;
  }
}

bool clipped(SDL_Surface* target, const SDL_Rect& clip, SDL_Rect& rect) {
  SDL_Rect whole{0, 0, target->w, target->h}, inside;
  return SDL_IntersectRect(&clip, &whole, &inside) && SDL_IntersectRect(&rect, &inside, &rect);
}

}  // namespace

void blendModulatedCopy(SDL_Surface* target, const SDL_Rect& clip, const BlitSource& source, int x,
                        int y, BlitModulation modulation, bool multiply) {
  if (!target || !source.pixels || target->format->BytesPerPixel != 4) return;
  SDL_Rect rect{x, y, source.width, source.height};
  if (!clipped(target, clip, rect)) return;
  const bool untinted = modulation.r == 255 && modulation.g == 255 && modulation.b == 255;
  for (int row = rect.y; row < rect.y + rect.h; ++row) {
    const uint32_t* from = source.pixels + ptrdiff_t(row - y) * source.pitchPixels + (rect.x - x);
    uint32_t* to = rowOf(target, row) + rect.x;
    if (multiply) {
      runRowLoop<multipliedRow>(from, to, rect.w, modulation.r, modulation.g, modulation.b,
                                modulation.a);
    } else if (untinted && source.opaque) {
      runRowLoop<opaqueFadingRow>(from, to, rect.w, modulation.a);
    } else if (untinted) {
      runRowLoop<fadingRow>(from, to, rect.w, modulation.a);
    } else {
      runRowLoop<modulatedRow>(from, to, rect.w, modulation.r, modulation.g, modulation.b,
                               modulation.a);
    }
  }
}

}  // namespace engine
