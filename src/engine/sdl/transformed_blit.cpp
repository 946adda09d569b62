// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/transformed_blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sdl/premultiplied_pixels.h"
#include "engine/sdl/row_loop.h"

namespace engine {
namespace {

using namespace pixels;

// Positions on the source are kept as 16.16 fixed point and worked out from
// whole numbers only, so a pixel's sample never depends on where a row of
// drawing began.
constexpr int kFrac = 16;
constexpr int64_t kOne = int64_t(1) << kFrac;
constexpr int64_t kHalf = kOne / 2;

int64_t fixedOf(double v) {
  return int64_t(std::llround(v * double(kOne)));
}

// The range of whole x (pixel left edges) where lo < start + step * x < hi,
// widened by a pixel on each side; the per-pixel tests decide exactly.
void narrow(double start, double step, double lo, double hi, double& from, double& to) {
  if (step == 0) {
    if (start <= lo || start >= hi) from = to = 0;
    return;
  }
  double a = (lo - start) / step, b = (hi - start) / step;
  if (a > b) std::swap(a, b);
  from = std::max(from, std::floor(a) - 1);
  to = std::min(to, std::ceil(b) + 1);
}

struct Mapping {
  // u = u0 + ux * x + uy * y at target pixel (x, y), its centre; v likewise.
  int64_t u0, ux, uy, v0, vx, vy;
  int64_t width, height;  // of the source, fixed point
  // Target pixels per source pixel across lines of constant u (v), 16.16,
  // and the distance inside the edge from where a pixel is fully covered.
  int64_t uPixels, vPixels, uFull, vFull;
};

// 0..256: how much of the target pixel an edge at distance `inside` (source
// pixels, fixed point, negative beyond it) leaves covered.
int coverage(int64_t inside, int64_t pixelsPerUnit, int64_t full) {
  if (inside >= full) return 256;
  int64_t c = 128 + ((inside * pixelsPerUnit) >> 24);
  return int(std::clamp<int64_t>(c, 0, 256));
}

// Where a target column (or row) of an upright picture samples it.
struct Line {
  int lower = 0, upper = 0;  // texels, clamped
  uint32_t weight = 0;       // of the upper one, 0..255
  int cover = 0;             // 0: not drawn
};

// The modulation of an upright row: opacity (and tint) with the edges'
// cover, worked out as the turned path's `modulated` does.
struct RowModulation {
  uint32_t alpha16;  // the opacity times 257
  uint8_t r, g, b;
};

// Two source rows mixed texel by texel (weight of the lower one, 0..255),
// into premultiplied colours.
template <bool kPremultiplied>
ROW_LOOP void mixRows(const uint32_t* __restrict top, const uint32_t* __restrict bottom,
                      uint32_t* __restrict out, int n, uint32_t weight) {
  for (int k = 0; k < n; ++k) {
    if constexpr (kPremultiplied) {
      out[k] = mix(top[k], bottom[k], weight);
    } else {
      out[k] = mix(premultipliedEvenly(top[k]), premultipliedEvenly(bottom[k]), weight);
    }
  }
}

template <bool kWhite>
inline uint32_t modulatedTexel(uint32_t s, int cover, const RowModulation& modulation) {
  const uint32_t alphaK = (modulation.alpha16 * uint32_t(cover)) >> 8;
  if constexpr (kWhite) {
    return fadedEvenly(s, alphaK >= 65535 ? 256 : (alphaK + 128) >> 8);
  } else {
    auto factor = [alphaK](uint8_t v) { return (v * 257u * alphaK) >> 16; };
    return faded(s, factor(modulation.r), factor(modulation.g), factor(modulation.b), alphaK);
  }
}

// One target row of an upright picture, premultiplied texels already mixed
// down the columns. No branch: a column that is not drawn, a transparent
// sample or an untouched opacity each come out as what the turned path's
// tests would leave, so the loop becomes vector instructions.
template <bool kWhite>
ROW_LOOP void blendUprightRow(const uint32_t* texels, const Line* __restrict columns,
                              uint32_t* __restrict row, int n, int rowCover,
                              RowModulation modulation) {
  for (int x = 0; x < n; ++x) {
    const Line c = columns[x];
    const uint32_t s = mix(texels[c.lower], texels[c.upper], c.weight);
    const uint32_t t = modulatedTexel<kWhite>(s, (c.cover * rowCover) >> 8, modulation);
    const uint32_t d = row[x], keep = 255 - (t >> 24);
    row[x] = t + (scaleLanes(d, keep) | (scaleLanes(d >> 8, keep) << 8));
  }
}

// How the turned path's `modulated` changes a sample wholly inside the
// picture: the same for every such pixel of a drawing.
struct InnerFade {
  uint32_t evenly;          // untinted: fadedEvenly by this, 256 keeps
  uint32_t r, g, b, alpha;  // tinted: faded by these
};

// A run of a turned or scaled picture's row whose samples all lie inside
// it (no clamping, no edge), in 16.16 source positions that fit 32 bits.
// Without branches, so the loop becomes vector instructions; a transparent
// sample or a kept opacity come out as the per-pixel tests would leave them.
template <bool kPremultiplied, bool kWhite>
ROW_LOOP void blendInnerRun(const uint32_t* __restrict pixels, int pitch, int32_t u, int32_t v,
                            int32_t ux, int32_t vx, uint32_t* __restrict row, int n,
                            InnerFade fade) {
  auto texel = [](uint32_t p) { return kPremultiplied ? p : premultipliedEvenly(p); };
  for (int i = 0; i < n; ++i, u += ux, v += vx) {
    const int32_t fu = u - int32_t(kHalf), fv = v - int32_t(kHalf);
    const int32_t at = (fv >> kFrac) * pitch + (fu >> kFrac);
    const uint32_t wx = uint32_t(fu >> 8) & 0xffu, wy = uint32_t(fv >> 8) & 0xffu;
    uint32_t s = bilinear(texel(pixels[at]), texel(pixels[at + 1]), texel(pixels[at + pitch]),
                          texel(pixels[at + pitch + 1]), wx, wy);
    if constexpr (kWhite) {
      s = fadedEvenly(s, fade.evenly);
    } else {
      s = faded(s, fade.r, fade.g, fade.b, fade.alpha);
    }
    const uint32_t d = row[i], keep = 255 - (s >> 24);
    row[i] = s + (scaleLanes(d, keep) | (scaleLanes(d >> 8, keep) << 8));
  }
}

// over(s, d) for every pixel, two channels to a multiply: a veil over the
// whole window is a lot of pixels. A loop of its own, so that the compiler
// knows nothing else is written and turns it into vector instructions.
ROW_LOOP void veilRow(uint32_t* __restrict row, int n, uint32_t s, uint32_t keep) {
  for (int x = 0; x < n; ++x) {
    const uint32_t d = row[x];
    row[x] = s + (scaleLanes(d, keep) | (scaleLanes(d >> 8, keep) << 8));
  }
}

// Whether all of a picture's pixels are the same (most pictures are told
// apart at their first few).
bool isSolid(const BlitSource& source) {
  const uint32_t first = source.pixels[0];
  for (int y = 0; y < source.height; ++y) {
    const uint32_t* p = source.pixels + ptrdiff_t(y) * source.pitchPixels;
    for (int x = 0; x < source.width; ++x) {
      if (p[x] != first) return false;
    }
  }
  return true;
}

// Texels [from, to] of a row; empty when from > to.
struct Span {
  int from, to;
};

// For an upright picture: which texels of a source row are not transparent
// (each row looked at once, from both ends), and which of the drawn columns
// sample them. Each column's texels follow the one before (mirrored, they
// go back), so the columns are found by halving.
class UprightSpans {
 public:
  UprightSpans(const BlitSource& source, int firstTexel, int lastTexel, const Line* columns,
               const Line* columnsEnd)
      : source_(source),
        first_(firstTexel),
        last_(lastTexel),
        columns_(columns),
        end_(columnsEnd),
        forward_(columnsEnd[-1].lower >= columns->lower),
        rows_(size_t(source.height), Span{0, -2}) {}

  Span ofRows(int a, int b) {
    const Span p = ofRow(a), q = ofRow(b);
    if (p.from > p.to) return q;
    if (q.from > q.to) return p;
    return {std::min(p.from, q.from), std::max(p.to, q.to)};
  }

  // The columns with a texel inside `shown`: [from, to).
  std::pair<const Line*, const Line*> columnsSampling(Span shown) const {
    auto before = [&](const Line& c) { return std::max(c.lower, c.upper) < shown.from; };
    auto after = [&](const Line& c) { return std::min(c.lower, c.upper) > shown.to; };
    auto notAfter = [&](const Line& c) { return !after(c); };
    auto notBefore = [&](const Line& c) { return !before(c); };
    if (forward_) {
      const Line* from = std::partition_point(columns_, end_, before);
      return {from, std::partition_point(from, end_, notAfter)};
    }
    const Line* from = std::partition_point(columns_, end_, after);
    return {from, std::partition_point(from, end_, notBefore)};
  }

 private:
  Span ofRow(int y) {
    Span& s = rows_[size_t(y)];
    if (s.to == -2) {
      const uint32_t* p = source_.pixels + ptrdiff_t(y) * source_.pitchPixels;
      int to = last_, from = first_;
      while (to >= first_ && (p[to] >> 24) == 0) --to;
      while (from <= to && (p[from] >> 24) == 0) ++from;
      s = {from, to};
    }
    return s;
  }

  const BlitSource& source_;
  int first_, last_;
  const Line* columns_;
  const Line* end_;
  bool forward_;
  std::vector<Span> rows_;  // {0, -2}: not looked at yet
};

// One drawing of a turned, scaled or mirrored picture: what every pixel of
// it shares, worked out once, and the two ways of going over the target.
template <bool kPremultiplied>
class Blender {
 public:
  Blender(SDL_Surface* target, const SDL_Rect& area, const BlitSource& source, const Mapping& m,
          BlitModulation modulation, bool smooth, double uMargin, double vMargin)
      : target_(target),
        area_(area),
        source_(source),
        m_(m),
        modulation_(modulation),
        smooth_(smooth),
        white_(modulation.r == 255 && modulation.g == 255 && modulation.b == 255),
        alpha16_(modulation.a * 257u),
        rowModulation_{alpha16_, modulation.r, modulation.g, modulation.b},
        uMargin_(uMargin),
        vMargin_(vMargin),
        lastX_(source.width - 1),
        lastY_(source.height - 1),
        pitch_(source.pitchPixels),
        uInner_(std::max(kHalf, m.uFull)),
        vInner_(std::max(kHalf, m.vFull)),
        uInnerSpan_(uint64_t(std::max<int64_t>(0, m.width - 2 * uInner_))),
        vInnerSpan_(uint64_t(std::max<int64_t>(0, m.height - 2 * vInner_))) {}

  // Upright (scaled or mirrored, not turned): the sample's column depends
  // on x alone and its row on y alone, so both are worked out once, and the
  // two source rows are mixed down the columns once per row.
  void upright();
  // Turned: each pixel's sample worked out on its own.
  void turned();

 private:
  static uint32_t premultiplied(uint32_t p) { return kPremultiplied ? p : premultipliedPixel(p); }
  static uint32_t colourFactor(uint8_t c, uint32_t alphaK) { return (c * 257u * alphaK) >> 16; }
  // The opacity of a pixel with `cover` (0..256) of it inside the picture.
  uint32_t modulated(uint32_t s, int cover) const {
    return white_ ? modulatedTexel<true>(s, cover, rowModulation_)
                  : modulatedTexel<false>(s, cover, rowModulation_);
  }
  uint32_t texel(int64_t x, int64_t y) const {
    x = std::clamp<int64_t>(x, 0, lastX_), y = std::clamp<int64_t>(y, 0, lastY_);
    return premultiplied(source_.pixels[y * pitch_ + x]);
  }
  uint32_t* targetRow(int y) const {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                       ptrdiff_t(y) * target_->pitch);
  }
  // Where an upright target column (or row) at source position `at` samples.
  Line line(int64_t at, int64_t size, int64_t perPixel, int64_t full, int last) const;
  // A pixel whose samples need neither clamping nor edge smoothing.
  bool inner(int64_t uRow, int64_t vRow, int x) const {
    return uint64_t(uRow + m_.ux * x - uInner_) < uInnerSpan_ &&
           uint64_t(vRow + m_.vx * x - vInner_) < vInnerSpan_;
  }
  std::pair<int, int> innerRun(int64_t uRow, int64_t vRow, int x0, int x1) const;
  InnerFade innerFade() const;
  void turnedRow(int y, const InnerFade& fade) const;

  SDL_Surface* target_;
  const SDL_Rect area_;
  const BlitSource& source_;
  const Mapping m_;
  const BlitModulation modulation_;
  const bool smooth_, white_;
  const uint32_t alpha16_;
  const RowModulation rowModulation_;
  const double uMargin_,
      vMargin_;  // smoothed edges reach this far beyond the outline
  const int64_t lastX_, lastY_;
  const int pitch_;
  // Samples in here need neither clamping nor edge smoothing.
  const int64_t uInner_, vInner_;
  const uint64_t uInnerSpan_, vInnerSpan_;
};

template <bool kPremultiplied>
Line Blender<kPremultiplied>::line(int64_t at, int64_t size, int64_t perPixel, int64_t full,
                                   int last) const {
  Line l;
  if (!smooth_) {
    if (at < 0 || at >= size) return l;
    l.lower = l.upper = int(at >> kFrac);
    l.cover = 256;
    return l;
  }
  l.cover = coverage(std::min(at, size - at), perPixel, full);
  const int64_t f = at - kHalf;
  l.lower = int(std::clamp<int64_t>(f >> kFrac, 0, last));
  l.upper = int(std::clamp<int64_t>((f >> kFrac) + 1, 0, last));
  l.weight = uint32_t((f >> 8) & 0xff);
  return l;
}

template <bool kPremultiplied>
void Blender<kPremultiplied>::upright() {
  const SDL_Rect& area = area_;
  const Mapping& m = m_;
  std::vector<Line> columns(size_t(area.w));
  int firstTexel = int(lastX_), lastTexel = 0;
  for (int x = 0; x < area.w; ++x) {
    Line& c = columns[size_t(x)];
    c = line(m.u0 + m.ux * (area.x + x), m.width, m.uPixels, m.uFull, int(lastX_));
    if (c.cover == 0) continue;
    firstTexel = std::min(firstTexel, c.lower), lastTexel = std::max(lastTexel, c.upper);
  }
  if (firstTexel > lastTexel) return;
  // The drawn columns are one run.
  int firstColumn = 0, lastColumn = area.w - 1;
  while (columns[size_t(firstColumn)].cover == 0) ++firstColumn;
  while (columns[size_t(lastColumn)].cover == 0) --lastColumn;
  const RowModulation& rowModulation = rowModulation_;
  // A picture of one colour: the columns fully inside it, [fullFrom, fullTo).
  const bool solid = smooth_ && isSolid(source_);
  const Line* fullFrom = columns.data() + firstColumn;
  const Line* fullTo = columns.data() + lastColumn + 1;
  while (fullFrom < fullTo && fullFrom->cover < 256) ++fullFrom;
  while (fullTo > fullFrom && fullTo[-1].cover < 256) --fullTo;
  const uint32_t solidPixel = premultiplied(source_.pixels[0]);
  const uint32_t solidTexel = white_ ? modulatedTexel<true>(solidPixel, 256, rowModulation)
                                     : modulatedTexel<false>(solidPixel, 256, rowModulation);
  // The two source rows around a target row, mixed once per texel.
  std::vector<uint32_t> mixedRow(size_t(lastTexel - firstTexel + 1));
  UprightSpans spans(source_, firstTexel, lastTexel, columns.data() + firstColumn,
                     columns.data() + lastColumn + 1);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Line r = line(m.v0 + m.vy * y, m.height, m.vPixels, m.vFull, int(lastY_));
    if (r.cover == 0) continue;
    const uint32_t* top = source_.pixels + ptrdiff_t(r.lower) * pitch_;
    const uint32_t* bottom = source_.pixels + ptrdiff_t(r.upper) * pitch_;
    uint32_t* row = targetRow(y) + area.x;
    const uint32_t* texels = mixedRow.data() - firstTexel;
    if (smooth_) {
      // Only what the two rows show is mixed and drawn: the columns
      // either side sample transparent texels and leave their pixels.
      const Span shown = spans.ofRows(r.lower, r.upper);
      if (shown.from > shown.to) continue;
      const int mixFrom = std::max(shown.from - 1, firstTexel);
      const int mixTo = std::min(shown.to + 1, lastTexel);
      runRowLoop<mixRows<kPremultiplied>>(top + mixFrom, bottom + mixFrom,
                                          mixedRow.data() + (mixFrom - firstTexel),
                                          mixTo - mixFrom + 1, r.weight);
      const auto [from, to] = spans.columnsSampling(shown);
      auto blendColumns = [&](const Line* a, const Line* b) {
        if (a >= b) return;
        uint32_t* out = row + (a - columns.data());
        if (white_) {
          runRowLoop<blendUprightRow<true>>(texels, a, out, int(b - a), r.cover, rowModulation);
        } else {
          runRowLoop<blendUprightRow<false>>(texels, a, out, int(b - a), r.cover, rowModulation);
        }
      };
      if (!solid || r.cover != 256 || fullFrom >= fullTo) {
        blendColumns(from, to);
        continue;
      }
      // One colour all over (an overlay stretched across the window):
      // inside its edges every pixel blends the same texel, as a veil.
      const Line* inFrom = std::clamp(fullFrom, from, to);
      const Line* inTo = std::clamp(fullTo, inFrom, to);
      blendColumns(from, inFrom);
      runRowLoop<veilRow>(row + (inFrom - columns.data()), int(inTo - inFrom), solidTexel,
                          255 - (solidTexel >> 24));
      blendColumns(inTo, to);
      continue;
    }
    for (int k = firstTexel; k <= lastTexel; ++k) {
      mixedRow[size_t(k - firstTexel)] = premultiplied(top[k]);
    }
    for (int x = 0; x < area.w; ++x) {
      const Line& c = columns[size_t(x)];
      if (c.cover == 0) continue;
      uint32_t s = texels[c.lower];  // nearest: a column samples one texel
      if ((s >> 24) == 0) continue;
      const int cover = c.cover == 256 && r.cover == 256 ? 256 : (c.cover * r.cover) >> 8;
      if (cover < 256 || !white_ || modulation_.a != 255) s = modulated(s, cover);
      if ((s >> 24) == 0) continue;
      row[x] = over(s, row[x]);
    }
  }
}

// The pixels of a row whose samples are all inner form one run; it is
// estimated, pulled in a couple of pixels and taken only when both its ends
// are checked inside, so its pixels are exactly inner ones (the rest go the
// careful way). The run's positions, one step past its end included, must
// fit 32 bits.
template <bool kPremultiplied>
std::pair<int, int> Blender<kPremultiplied>::innerRun(int64_t uRow, int64_t vRow, int x0,
                                                      int x1) const {
  constexpr int64_t kFits = int64_t(1) << 31;
  const Mapping& m = m_;
  const bool fits32 = m.width + std::abs(m.ux) < kFits && m.height + std::abs(m.vx) < kFits &&
                      int64_t(pitch_) * source_.height < kFits;
  if (!smooth_ || !fits32 || uInnerSpan_ == 0 || vInnerSpan_ == 0) return {x1, x1};
  double from = x0, to = x1;
  narrow(double(uRow) / kOne, double(m.ux) / kOne, double(uInner_) / kOne,
         double(uInner_ + int64_t(uInnerSpan_)) / kOne, from, to);
  narrow(double(vRow) / kOne, double(m.vx) / kOne, double(vInner_) / kOne,
         double(vInner_ + int64_t(vInnerSpan_)) / kOne, from, to);
  const int a = int(std::max<double>(from + 2, x0)), b = int(std::min<double>(to - 2, x1));
  if (a >= b || !inner(uRow, vRow, a) || !inner(uRow, vRow, b - 1)) return {x1, x1};
  return {a, b};
}

// What `modulated` does to a whole pixel's sample.
template <bool kPremultiplied>
InnerFade Blender<kPremultiplied>::innerFade() const {
  const uint32_t alphaK = alpha16_;
  return {alphaK >= 65535 ? 256 : (alphaK + 128) >> 8, colourFactor(modulation_.r, alphaK),
          colourFactor(modulation_.g, alphaK), colourFactor(modulation_.b, alphaK), alphaK};
}

template <bool kPremultiplied>
void Blender<kPremultiplied>::turned() {
  const InnerFade fade = innerFade();
  for (int y = area_.y; y < area_.y + area_.h; ++y) turnedRow(y, fade);
}

template <bool kPremultiplied>
void Blender<kPremultiplied>::turnedRow(int y, const InnerFade& fade) const {
  const Mapping& m = m_;
  const int64_t uRow = m.u0 + m.uy * y, vRow = m.v0 + m.vy * y;
  double from = area_.x, to = area_.x + area_.w;
  const double sw = double(source_.width), sh = double(source_.height);
  narrow(double(uRow) / kOne, double(m.ux) / kOne, -uMargin_ - 0.01, sw + uMargin_ + 0.01, from,
         to);
  narrow(double(vRow) / kOne, double(m.vx) / kOne, -vMargin_ - 0.01, sh + vMargin_ + 0.01, from,
         to);
  const int x0 = int(std::max<double>(from, area_.x));
  const int x1 = int(std::min<double>(to, area_.x + area_.w));
  uint32_t* row = targetRow(y);
  // Where every sample lies inside the picture, one run without tests.
  const auto [runFrom, runTo] = innerRun(uRow, vRow, x0, x1);
  if (runFrom < runTo) {
    const int32_t u = int32_t(uRow + m.ux * runFrom), v = int32_t(vRow + m.vx * runFrom);
    if (white_) {
      runRowLoop<blendInnerRun<kPremultiplied, true>>(source_.pixels, pitch_, u, v, int32_t(m.ux),
                                                      int32_t(m.vx), row + runFrom, runTo - runFrom,
                                                      fade);
    } else {
      runRowLoop<blendInnerRun<kPremultiplied, false>>(source_.pixels, pitch_, u, v, int32_t(m.ux),
                                                       int32_t(m.vx), row + runFrom,
                                                       runTo - runFrom, fade);
    }
  }
  int64_t u = uRow + m.ux * x0, v = vRow + m.vx * x0;
  for (int x = x0; x < x1; ++x, u += m.ux, v += m.vx) {
    if (x == runFrom && runFrom < runTo) {
      u += m.ux * (runTo - x) - m.ux, v += m.vx * (runTo - x) - m.vx;
      x = runTo - 1;
      continue;
    }
    uint32_t s;
    if (!smooth_) {
      if (u < 0 || v < 0 || u >= m.width || v >= m.height) continue;
      s = texel(u >> kFrac, v >> kFrac);
      if (modulation_.a != 255 || !white_) s = modulated(s, 256);
    } else {
      const int64_t fu = u - kHalf, fv = v - kHalf;
      const int64_t ix = fu >> kFrac, iy = fv >> kFrac;
      const uint32_t wx = uint32_t((fu >> 8) & 0xff), wy = uint32_t((fv >> 8) & 0xff);
      if (uint64_t(u - uInner_) < uInnerSpan_ && uint64_t(v - vInner_) < vInnerSpan_) {
        const uint32_t* p = source_.pixels + iy * pitch_ + ix;
        const uint32_t p00 = premultiplied(p[0]), p10 = premultiplied(p[1]);
        const uint32_t p01 = premultiplied(p[pitch_]), p11 = premultiplied(p[pitch_ + 1]);
        if (((p00 | p10 | p01 | p11) >> 24) == 0) continue;
        s = modulated(bilinear(p00, p10, p01, p11, wx, wy), 256);
      } else {
        const int cu = coverage(std::min(u, m.width - u), m.uPixels, m.uFull);
        const int cv = coverage(std::min(v, m.height - v), m.vPixels, m.vFull);
        if (cu == 0 || cv == 0) continue;
        const uint32_t p00 = texel(ix, iy), p10 = texel(ix + 1, iy);
        const uint32_t p01 = texel(ix, iy + 1), p11 = texel(ix + 1, iy + 1);
        if (((p00 | p10 | p01 | p11) >> 24) == 0) continue;
        s = modulated(bilinear(p00, p10, p01, p11, wx, wy), (cu * cv) >> 8);
      }
    }
    if ((s >> 24) == 0) continue;
    row[x] = over(s, row[x]);
  }
}

template <bool kPremultiplied>
void blend(SDL_Surface* target, const SDL_Rect& clip, const BlitSource& source,
           const Affine& toTarget, BlitModulation modulation, BlitSampling sampling) {
  if (!target || !source.pixels || source.width <= 0 || source.height <= 0) return;
  if (target->format->BytesPerPixel != 4 || modulation.a == 0) return;
  auto inverse = toTarget.inverse();
  if (!inverse) return;
  const Affine& inv = *inverse;

  SDL_Rect area;
  SDL_Rect whole{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&clip, &whole, &area)) return;

  Mapping m;
  m.ux = fixedOf(inv.a), m.uy = fixedOf(inv.c);
  m.vx = fixedOf(inv.b), m.vy = fixedOf(inv.d);
  m.u0 = fixedOf(inv.a * 0.5 + inv.c * 0.5 + inv.tx);
  m.v0 = fixedOf(inv.b * 0.5 + inv.d * 0.5 + inv.ty);
  m.width = int64_t(source.width) * kOne, m.height = int64_t(source.height) * kOne;
  const double uGradient = std::hypot(inv.a, inv.c), vGradient = std::hypot(inv.b, inv.d);
  if (uGradient < 1e-12 || vGradient < 1e-12) return;
  m.uPixels = fixedOf(1 / uGradient), m.vPixels = fixedOf(1 / vGradient);
  m.uFull = fixedOf(0.5 * uGradient) + 1, m.vFull = fixedOf(0.5 * vGradient) + 1;

  const bool smooth = sampling == BlitSampling::Bilinear;
  // Smoothed edges reach half a target pixel beyond the outline.
  const double uMargin = smooth ? 0.5 * uGradient : 0, vMargin = smooth ? 0.5 * vGradient : 0;
  Blender<kPremultiplied> blender(target, area, source, m, modulation, smooth, uMargin, vMargin);
  if (m.uy == 0 && m.vx == 0) {
    blender.upright();
  } else {
    blender.turned();
  }
}

}  // namespace

void blendFill(SDL_Surface* target, const SDL_Rect& clip, const SDL_Rect& rect, SDL_Color colour) {
  if (!target || target->format->BytesPerPixel != 4 || colour.a == 0) return;
  SDL_Rect whole{0, 0, target->w, target->h}, area;
  if (!SDL_IntersectRect(&clip, &whole, &area) || !SDL_IntersectRect(&area, &rect, &area)) return;
  const uint32_t s = premultipliedPixel((uint32_t(colour.a) << 24) | (uint32_t(colour.r) << 16) |
                                        (uint32_t(colour.g) << 8) | colour.b);
  const uint32_t keep = 255 - colour.a;
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                            ptrdiff_t(y) * target->pitch);
    runRowLoop<veilRow>(row + area.x, area.w, s, keep);
  }
}

void blendTransformed(SDL_Surface* target, const SDL_Rect& clip, const BlitSource& source,
                      const Affine& toTarget, BlitModulation modulation, BlitSampling sampling) {
  if (source.premultiplied) {
    blend<true>(target, clip, source, toTarget, modulation, sampling);
  } else {
    blend<false>(target, clip, source, toTarget, modulation, sampling);
  }
}

}  // namespace engine
