// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/surface_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine {
namespace {

// ARGB8888 as a 32-bit word: A in the top byte, then R, G, B.
inline uint32_t* row(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}
inline uint8_t chA(uint32_t p) {
  return p >> 24;
}
inline uint8_t chR(uint32_t p) {
  return (p >> 16) & 0xff;
}
inline uint8_t chG(uint32_t p) {
  return (p >> 8) & 0xff;
}
inline uint8_t chB(uint32_t p) {
  return p & 0xff;
}
inline uint32_t pack(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
inline int clampByte(double v) {
  return std::clamp(int(std::lround(v)), 0, 255);
}
// The same for a float, without lround's call, which a big picture pays per
// pixel: a float plus one half is exact in a double, so its floor is the
// rounding half away from zero.
inline int clampByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return int(double(v) + 0.5);
}

class Lock {
 public:
  explicit Lock(SDL_Surface* s) : s_(s) {
    if (SDL_MUSTLOCK(s_)) SDL_LockSurface(s_);
  }
  ~Lock() {
    if (SDL_MUSTLOCK(s_)) SDL_UnlockSurface(s_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_Surface* s_;
};

// Box widths whose three successive passes approximate a Gaussian of sigma.
std::vector<int> boxRadii(double sigma) {
  const int passes = 3;
  double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) lower--;
  int upper = lower + 2;
  double mIdeal = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                  (-4.0 * lower - 4);
  int m = int(std::lround(mIdeal));
  std::vector<int> radii;
  for (int i = 0; i < passes; ++i) radii.push_back(((i < m ? lower : upper) - 1) / 2);
  return radii;
}

// One box pass over n values spaced `stride` apart, edges repeated.
void boxLine(const float* src, float* dst, int n, int stride, int radius) {
  if (radius <= 0) {
    for (int i = 0; i < n; ++i) dst[i * stride] = src[i * stride];
    return;
  }
  auto at = [&](int i) { return src[std::clamp(i, 0, n - 1) * stride]; };
  double acc = 0;
  for (int k = -radius; k <= radius; ++k) acc += at(k);
  const double width = 2.0 * radius + 1;
  for (int i = 0; i < n; ++i) {
    dst[i * stride] = float(acc / width);
    acc += at(i + radius + 1) - at(i - radius);
  }
}

// Where one target row or column falls between two mask texels: the lower
// texel and the weight of the upper one. Texels outside the mask are -1.
struct Tap {
  int lower, upper;
  float weight;
};
std::vector<Tap> taps(int count, double scale, double offset, int maskSize) {
  std::vector<Tap> result(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    double at = (i + 0.5) * scale + offset - 0.5;
    int lower = int(std::floor(at));
    auto inside = [maskSize](int t) { return t >= 0 && t < maskSize ? t : -1; };
    result[size_t(i)] = {inside(lower), inside(lower + 1), float(at - lower)};
  }
  return result;
}

}  // namespace

SurfacePtr newArgbSurface(int width, int height) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                              SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_FillRect(s.get(), nullptr, 0);
  return s;
}

SurfacePtr toArgb(SDL_Surface* source) {
  if (!source) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
}

SurfacePtr cropArgb(SDL_Surface* source, const SDL_Rect& rect) {
  SDL_Rect whole{0, 0, source->w, source->h}, clipped;
  if (!SDL_IntersectRect(&whole, &rect, &clipped)) return nullptr;
  SurfacePtr out = newArgbSurface(clipped.w, clipped.h);
  if (!out) return nullptr;
  Lock a(source), b(out.get());
  for (int y = 0; y < clipped.h; ++y) {
    std::copy_n(row(source, clipped.y + y) + clipped.x, clipped.w, row(out.get(), y));
  }
  return out;
}

SurfacePtr paddedArgb(SDL_Surface* source, int margin) {
  SurfacePtr copy = toArgb(source);
  if (!copy || margin <= 0) return copy;
  SurfacePtr out = newArgbSurface(copy->w + 2 * margin, copy->h + 2 * margin);
  if (!out) return nullptr;
  Lock a(copy.get()), b(out.get());
  for (int y = 0; y < copy->h; ++y) {
    std::copy_n(row(copy.get(), y), copy->w, row(out.get(), margin + y) + margin);
  }
  return out;
}

namespace {

// Which source pixels, and how much of each, make up each of `out` pixels
// along one axis of `in` pixels.
struct Span {
  int first = 0;
  std::vector<double> weights;
};
std::vector<Span> spans(int in, int out) {
  std::vector<Span> result(static_cast<size_t>(out));
  const double step = double(in) / out;
  for (int i = 0; i < out; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Span& span = result[size_t(i)];
    span.first = int(std::floor(from));
    for (int k = span.first; k < in && k < to; ++k) {
      span.weights.push_back((std::min<double>(k + 1, to) - std::max<double>(k, from)) / step);
    }
  }
  return result;
}

}  // namespace

namespace {

// Exactly half the size each way: each pixel from a 2 × 2 block, in whole
// numbers (the common case of a double-resolution picture on a plain screen).
void halve(SDL_Surface* source, SDL_Surface* out) {
  for (int y = 0; y < out->h; ++y) {
    const uint32_t* a = row(source, 2 * y);
    const uint32_t* b = row(source, 2 * y + 1);
    uint32_t* dst = row(out, y);
    for (int x = 0; x < out->w; ++x) {
      const uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
      uint32_t alpha = 0, r = 0, g = 0, bl = 0;
      for (uint32_t q : p) {
        const uint32_t qa = q >> 24;
        alpha += qa;
        r += qa * ((q >> 16) & 0xff);
        g += qa * ((q >> 8) & 0xff);
        bl += qa * (q & 0xff);
      }
      auto channel = [alpha](uint32_t v) { return alpha ? (v + alpha / 2) / alpha : 0; };
      dst[x] = (((alpha + 2) / 4) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(bl);
    }
  }
}

}  // namespace

SurfacePtr shrinkArgb(SDL_Surface* source, int width, int height) {
  width = std::clamp(width, 1, source->w);
  height = std::clamp(height, 1, source->h);
  SurfacePtr out = newArgbSurface(width, height);
  if (!out) return nullptr;
  if (source->w == 2 * width && source->h == 2 * height) {
    Lock a(source), b(out.get());
    halve(source, out.get());
    return out;
  }
  const std::vector<Span> across = spans(source->w, width), down = spans(source->h, height);
  Lock a(source), b(out.get());
  // Premultiplied sums across one row of the source, made as the rows are
  // needed: neighbouring rows of the result share at most a row of the
  // source, so two are kept, never the whole picture's (a double-resolution
  // background's would take tens of megabytes).
  struct RowSums {
    int y = -1;
    std::vector<double> sums;
  };
  RowSums kept[2] = {{-1, std::vector<double>(size_t(width) * 4)},
                     {-1, std::vector<double>(size_t(width) * 4)}};
  auto sumsOf = [&](int y) -> const std::vector<double>& {
    for (RowSums& k : kept) {
      if (k.y == y) return k.sums;
    }
    RowSums& slot = kept[0].y < kept[1].y ? kept[0] : kept[1];  // the older row
    slot.y = y;
    const uint32_t* in = row(source, y);
    for (int x = 0; x < width; ++x) {
      double sum[4] = {0, 0, 0, 0};
      const Span& span = across[size_t(x)];
      for (size_t k = 0; k < span.weights.size(); ++k) {
        const uint32_t p = in[span.first + int(k)];
        const double alpha = (p >> 24) / 255.0, w = span.weights[k];
        sum[0] += w * alpha;
        sum[1] += w * alpha * ((p >> 16) & 0xff);
        sum[2] += w * alpha * ((p >> 8) & 0xff);
        sum[3] += w * alpha * (p & 0xff);
      }
      std::copy_n(sum, 4, &slot.sums[size_t(x) * 4]);
    }
    return slot.sums;
  };
  std::vector<double> column(size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    uint32_t* dst = row(out.get(), y);
    const Span& span = down[size_t(y)];
    std::fill(column.begin(), column.end(), 0.0);
    for (size_t k = 0; k < span.weights.size(); ++k) {
      const std::vector<double>& s = sumsOf(span.first + int(k));
      for (size_t i = 0; i < column.size(); ++i) column[i] += span.weights[k] * s[i];
    }
    for (int x = 0; x < width; ++x) {
      const double* sum = &column[size_t(x) * 4];
      auto channel = [&](double v) {
        return uint32_t(std::clamp(std::lround(sum[0] > 0 ? v / sum[0] : 0), 0L, 255L));
      };
      const uint32_t alpha = uint32_t(std::clamp(std::lround(sum[0] * 255), 0L, 255L));
      dst[x] = (alpha << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
    }
  }
  return out;
}

bool isOpaque(SDL_Surface* surface) {
  Lock lock(surface);
  for (int y = 0; y < surface->h; ++y) {
    const uint32_t* p = row(surface, y);
    for (int x = 0; x < surface->w; ++x) {
      if ((p[x] >> 24) != 0xff) return false;
    }
  }
  return true;
}

void premultiply(SDL_Surface* surface) {
  Lock lock(surface);
  for (int y = 0; y < surface->h; ++y) {
    uint32_t* p = row(surface, y);
    for (int x = 0; x < surface->w; ++x) {
      int a = chA(p[x]);
      auto mul = [a](int c) { return (c * a + 127) / 255; };
      p[x] = pack(a, mul(chR(p[x])), mul(chG(p[x])), mul(chB(p[x])));
    }
  }
}

HueMatrix hueMatrix(double degrees) {
  double rad = degrees * std::numbers::pi / 180;
  double c = std::cos(rad), s = std::sin(rad);
  return {{0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715,
           0.072 - c * 0.072 + s * 0.928, 0.213 - c * 0.213 + s * 0.143,
           0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283,
           0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715,
           0.072 + c * 0.928 + s * 0.072}};
}

Color hueRotate(const Color& color, double degrees) {
  HueMatrix h = hueMatrix(degrees);
  auto ch = [&](int r) {
    return std::clamp(h.m[r * 3] * color.r + h.m[r * 3 + 1] * color.g + h.m[r * 3 + 2] * color.b,
                      0.0, 1.0);
  };
  return {ch(0), ch(1), ch(2), color.a};
}

void hueRotate(SDL_Surface* surface, double degrees) {
  HueMatrix h = hueMatrix(degrees);
  Lock lock(surface);
  for (int y = 0; y < surface->h; ++y) {
    uint32_t* p = row(surface, y);
    for (int x = 0; x < surface->w; ++x) {
      double r = chR(p[x]), g = chG(p[x]), b = chB(p[x]);
      p[x] = pack(chA(p[x]), clampByte(h.m[0] * r + h.m[1] * g + h.m[2] * b),
                  clampByte(h.m[3] * r + h.m[4] * g + h.m[5] * b),
                  clampByte(h.m[6] * r + h.m[7] * g + h.m[8] * b));
    }
  }
}

double blurReach(double sigma) {
  return sigma > 0 ? 3 * sigma : 0;
}

void gaussianBlur(SDL_Surface* surface, double sigmaPixels) {
  if (sigmaPixels <= 0) return;
  const int w = surface->w, h = surface->h;
  // Blurred premultiplied, so transparent pixels do not bleed their colour.
  std::vector<float> planes[4], scratch(size_t(w) * h);
  for (auto& plane : planes) plane.resize(size_t(w) * h);
  Lock lock(surface);
  for (int y = 0; y < h; ++y) {
    const uint32_t* p = row(surface, y);
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      float a = chA(p[x]) / 255.0f;
      planes[0][i] = a;
      planes[1][i] = chR(p[x]) * a;
      planes[2][i] = chG(p[x]) * a;
      planes[3][i] = chB(p[x]) * a;
    }
  }
  for (int radius : boxRadii(sigmaPixels)) {
    for (auto& plane : planes) {
      for (int y = 0; y < h; ++y) {
        boxLine(&plane[size_t(y) * w], &scratch[size_t(y) * w], w, 1, radius);
      }
      for (int x = 0; x < w; ++x) boxLine(&scratch[x], &plane[x], h, w, radius);
    }
  }
  for (int y = 0; y < h; ++y) {
    uint32_t* p = row(surface, y);
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      float a = planes[0][i];
      auto straight = [a](float c) { return a > 0 ? clampByte(c / a) : 0; };
      p[x] = pack(clampByte(a * 255), straight(planes[1][i]), straight(planes[2][i]),
                  straight(planes[3][i]));
    }
  }
}

// How much of a pixel a mask texel lets through: its brightness times its alpha.
inline float coverage(uint32_t texel) {
  float brightness = (0.299f * chR(texel) + 0.587f * chG(texel) + 0.114f * chB(texel)) / 255;
  return brightness * chA(texel) / 255;
}

void applyMask(SDL_Surface* target, SDL_Surface* mask, const MaskPlacement& placement) {
  const int mw = mask->w, mh = mask->h;
  Lock maskLock(mask);
  // A mask laid texel on pixel: every weight is 0, so each pixel takes its
  // own texel as it is.
  if (mw == target->w && mh == target->h && placement.uScale == 1 && placement.uOffset == 0 &&
      placement.vScale == 1 && placement.vOffset == 0) {
    Lock lock(target);
    for (int y = 0; y < mh; ++y) {
      uint32_t* p = row(target, y);
      const uint32_t* m = row(mask, y);
      for (int x = 0; x < mw; ++x) {
        p[x] = (p[x] & 0x00ffffffu) | uint32_t(clampByte(chA(p[x]) * coverage(m[x]))) << 24;
      }
    }
    return;
  }
  // A row and a column of black before the mask's own texels stand for
  // everything outside it (a tap of -1), so no texel needs a test.
  const size_t stride = size_t(mw) + 1;
  std::vector<float> lum(stride * (size_t(mh) + 1), 0.0f);
  for (int y = 0; y < mh; ++y) {
    const uint32_t* p = row(mask, y);
    float* out = lum.data() + (size_t(y) + 1) * stride + 1;
    for (int x = 0; x < mw; ++x) out[x] = coverage(p[x]);
  }
  // Bilinear between the four nearest mask texels; outside the mask is black.
  const std::vector<Tap> columns = taps(target->w, placement.uScale, placement.uOffset, mw);
  const std::vector<Tap> rows = taps(target->h, placement.vScale, placement.vOffset, mh);
  Lock lock(target);
  for (int y = 0; y < target->h; ++y) {
    uint32_t* p = row(target, y);
    const Tap& v = rows[size_t(y)];
    const float* upper = lum.data() + size_t(v.lower + 1) * stride + 1;
    const float* lower = lum.data() + size_t(v.upper + 1) * stride + 1;
    for (int x = 0; x < target->w; ++x) {
      const Tap& u = columns[size_t(x)];
      float top = upper[u.lower] * (1 - u.weight) + upper[u.upper] * u.weight;
      float bottom = lower[u.lower] * (1 - u.weight) + lower[u.upper] * u.weight;
      float m = top * (1 - v.weight) + bottom * v.weight;
      p[x] = (p[x] & 0x00ffffffu) | uint32_t(clampByte(chA(p[x]) * m)) << 24;
    }
  }
}

}  // namespace engine
