// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of 32-bit ARGB pixels (alpha in the top byte), two 8-bit
// channels to a 32-bit multiply: premultiplying, mixing, fading and laying
// one pixel over another. Inline, so that the row loops that use them become
// vector instructions.
#include <cstdint>

namespace engine::pixels {

// Two 8-bit lanes at once (bits 0-7 and 16-23), each x / 255 rounded.
inline uint32_t divide255Lanes(uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

inline uint32_t scaleLanes(uint32_t lanes, uint32_t by255) {
  return divide255Lanes((lanes & 0x00ff00ffu) * by255);
}

inline uint32_t premultipliedPixel(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  return (a << 24) | scaleLanes(p, a) | ((divide255Lanes(((p >> 8) & 0xffu) * a) & 0xffu) << 8);
}

// p + (q - p) * w / 256, every channel, w in 0..256.
__attribute__((always_inline)) inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t keep = 256 - w;
  const uint32_t rb = (((p & 0x00ff00ffu) * keep + (q & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
  const uint32_t ag =
      (((p >> 8) & 0x00ff00ffu) * keep + ((q >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

// A premultiplied pixel blended over the target's: out = s + d * (1 - s.a).
__attribute__((always_inline)) inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t keep = 255 - (s >> 24);
  if (keep == 0) return s;
  return s + (scaleLanes(d, keep) | (scaleLanes(d >> 8, keep) << 8));
}

// Every channel of a premultiplied pixel times factor / 65536 (colour
// factors per channel, alpha's last).
inline uint32_t faded(uint32_t s, uint32_t rk, uint32_t gk, uint32_t bk, uint32_t ak) {
  auto scaled = [](uint32_t v, uint32_t k) { return (v * k + 32768) >> 16; };
  return (scaled(s >> 24, ak) << 24) | (scaled((s >> 16) & 0xff, rk) << 16) |
         (scaled((s >> 8) & 0xff, gk) << 8) | scaled(s & 0xff, bk);
}

// Every channel times k / 256, k in 0..256.
inline uint32_t fadedEvenly(uint32_t s, uint32_t k) {
  return ((((s & 0x00ff00ffu) * k) >> 8) & 0x00ff00ffu) |
         (((s >> 8) & 0x00ff00ffu) * k & 0xff00ff00u);
}

// The four texels around a sample, interpolated.
__attribute__((always_inline)) inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01,
                                                        uint32_t p11, uint32_t wx, uint32_t wy) {
  return mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
}

// premultipliedPixel without a branch: an opaque pixel's colours times 255
// divide back to themselves, a transparent one's come out 0.
inline uint32_t premultipliedEvenly(uint32_t p) {
  const uint32_t a = p >> 24;
  return (a << 24) | scaleLanes(p, a) | ((divide255Lanes(((p >> 8) & 0xffu) * a) & 0xffu) << 8);
}

}  // namespace engine::pixels
