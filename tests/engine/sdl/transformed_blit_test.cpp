// SPDX-License-Identifier: GPL-3.0-or-later
// Turned and scaled pictures drawn straight onto a surface: drawn in clipped
// pieces they match one drawing whole, they stay inside their outline, and
// they keep their colours.
#include "engine/sdl/transformed_blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/sdl/row_loop.h"
#include "engine/sdl/surface_effects.h"

using namespace engine;

namespace {

constexpr int kSize = 96;
constexpr uint32_t kGround = 0xff204060;

// Detail in every pixel, with transparent and half-transparent ones.
SurfacePtr noise(int w, int h) {
  SurfacePtr s = newArgbSurface(w, h);
  auto* p = static_cast<uint32_t*>(s->pixels);
  uint32_t v = 12345;
  for (int i = 0; i < w * h; ++i) {
    v = v * 1103515245 + 12345;
    uint32_t alpha = i % 5 == 0 ? 0 : i % 3 == 0 ? 0x80 : 0xff;
    p[i] = (alpha << 24) | ((v >> 8) & 0xffffff);
  }
  return s;
}

SurfacePtr ground() {
  SurfacePtr s = newArgbSurface(kSize, kSize);
  SDL_FillRect(s.get(), nullptr, kGround);
  return s;
}

uint32_t pixel(SDL_Surface* s, int x, int y) {
  return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

BlitSource sourceOf(SDL_Surface* s, bool premultiplied) {
  return {static_cast<const uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, premultiplied};
}

// Source pixels turned by `degrees` about the source's centre, scaled, and
// centred on the target.
Affine placed(int w, int h, double degrees, double xScale, double yScale) {
  double rad = degrees * std::numbers::pi / 180;
  double c = std::cos(rad), s = std::sin(rad);
  Affine m{c * xScale, s * xScale, -s * yScale, c * yScale, 0, 0};
  auto [cx, cy] = m.apply(w / 2.0, h / 2.0);
  m.tx = kSize / 2.0 - cx + 0.3, m.ty = kSize / 2.0 - cy + 0.1;
  return m;
}

long long differing(SDL_Surface* a, SDL_Surface* b) {
  long long n = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) n += (pixel(a, x, y) & 0xffffff) != (pixel(b, x, y) & 0xffffff);
  }
  return n;
}

struct Placement {
  const char* name;
  double degrees, xScale, yScale;
};
const Placement kPlacements[] = {
    {"turned", 33, 1.4, 1.4},        {"shrunk", 0, 0.45, 0.6},
    {"grown", 0, 2.7, 1.9},          {"mirrored", 0, -1.3, 1.3},
    {"upside down", 180, 1, -1},     {"turned and shrunk", 251, 0.7, 0.7},
    {"a quarter turn", 90, 1.5, 1.5}};
const BlitSampling kSamplings[] = {BlitSampling::Nearest, BlitSampling::Bilinear};

}  // namespace

TEST(TransformedBlit, PiecesMatchAWholeDrawingAndStayInsideTheOutline) {
  SurfacePtr picture = noise(30, 22);
  SurfacePtr premultipliedPicture = noise(30, 22);
  premultiply(premultipliedPicture.get());
  const BlitModulation tint{255, 200, 120, 204};
  for (const Placement& p : kPlacements) {
    for (BlitSampling sampling : kSamplings) {
      SCOPED_TRACE(std::string(p.name) +
                   (sampling == BlitSampling::Nearest ? ", nearest" : ", smooth"));
      const Affine m = placed(30, 22, p.degrees, p.xScale, p.yScale);
      SurfacePtr whole = ground(), pieces = ground(), ready = ground();
      blendTransformed(whole.get(), {0, 0, kSize, kSize}, sourceOf(picture.get(), false), m, tint,
                       sampling);
      // Uneven strips, each drawn with its own clip.
      for (int x0 = 0, step = 7; x0 < kSize; x0 += step, step = step % 13 + 5) {
        for (int y0 = 0; y0 < kSize; y0 += 11) {
          blendTransformed(pieces.get(), {x0, y0, step, 11}, sourceOf(picture.get(), false), m,
                           tint, sampling);
        }
      }
      EXPECT_EQ(differing(whole.get(), pieces.get()), 0);
      blendTransformed(ready.get(), {0, 0, kSize, kSize},
                       sourceOf(premultipliedPicture.get(), true), m, tint, sampling);
      EXPECT_EQ(differing(whole.get(), ready.get()), 0) << "a premultiplied source draws alike";

      // Nothing lands beyond the outline's box and the pixel around it.
      double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
      for (auto [u, v] : {std::pair{0.0, 0.0}, {30.0, 0.0}, {0.0, 22.0}, {30.0, 22.0}}) {
        auto [x, y] = m.apply(u, v);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
      long long outside = 0, changed = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          if (pixel(whole.get(), x, y) == kGround) continue;
          ++changed;
          outside += x < std::floor(minX) - 1 || x >= std::ceil(maxX) + 1 ||
                     y < std::floor(minY) - 1 || y >= std::ceil(maxY) + 1;
        }
      }
      EXPECT_GT(changed, 0);
      EXPECT_EQ(outside, 0);
    }
  }
}

TEST(TransformedBlit, InsideAPlainPictureTheColourIsItsOwnTimesTheTint) {
  SurfacePtr plain = newArgbSurface(20, 20);
  SDL_FillRect(plain.get(), nullptr, 0xffc08040);
  struct Case {
    const char* name;
    BlitModulation modulation;
    uint32_t expected;
  };
  const Case cases[] = {
      {"untinted, opaque", {255, 255, 255, 255}, 0xc08040},
      {"tinted", {255, 128, 0, 255}, 0xc04000},
      // Half of 0xc08040 over half of kGround's 0x204060.
      {"half transparent", {255, 255, 255, 128}, 0x706050},
  };
  for (const Case& c : cases) {
    for (BlitSampling sampling : kSamplings) {
      SCOPED_TRACE(c.name);
      SurfacePtr target = ground();
      blendTransformed(target.get(), {0, 0, kSize, kSize}, sourceOf(plain.get(), false),
                       placed(20, 20, 30, 2, 2), c.modulation, sampling);
      uint32_t centre = pixel(target.get(), kSize / 2, kSize / 2) & 0xffffff;
      for (int shift : {0, 8, 16}) {
        int got = int((centre >> shift) & 0xff), want = int((c.expected >> shift) & 0xff);
        EXPECT_NEAR(got, want, 1) << "channel at bit " << shift;
      }
    }
  }
}

// A picture of one colour stretched (an overlay) is blended as one colour
// inside its edges: the same pixels as a picture that differs in one corner
// texel gives wherever that texel is not sampled.
TEST(TransformedBlit, AOneColourPictureStretchedDrawsAsAnyPictureWould) {
  SurfacePtr solid = newArgbSurface(6, 5), spotted = newArgbSurface(6, 5);
  for (const uint32_t colour : {0x99000000u, 0xff40a0c0u}) {
    SCOPED_TRACE(colour);
    SDL_FillRect(solid.get(), nullptr, colour);
    SDL_FillRect(spotted.get(), nullptr, colour);
    static_cast<uint32_t*>(spotted->pixels)[0] = 0xffffffffu;
    for (const BlitModulation tint :
         {BlitModulation{255, 255, 255, 255}, BlitModulation{90, 255, 30, 170}}) {
      const Affine m{15.3, 0, 0, 17.1, 1.4, 2.2};  // two and a half texels to 38 pixels
      SurfacePtr bySolid = noise(kSize, kSize), bySpotted = noise(kSize, kSize);
      blendTransformed(bySolid.get(), {0, 0, kSize, kSize}, sourceOf(solid.get(), false), m, tint,
                       BlitSampling::Bilinear);
      blendTransformed(bySpotted.get(), {0, 0, kSize, kSize}, sourceOf(spotted.get(), false), m,
                       tint, BlitSampling::Bilinear);
      long long differ = 0, compared = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          if (x < 40 && y < 40) continue;  // where the corner texel is sampled
          ++compared;
          differ += pixel(bySolid.get(), x, y) != pixel(bySpotted.get(), x, y);
        }
      }
      EXPECT_GT(compared, 0);
      EXPECT_EQ(differ, 0);
    }
  }
}

// A veil is one colour blended over a rectangle: in pieces as whole, only
// inside its rectangle, each channel the weighted mean of colour and ground.
TEST(VeilFill, PiecesMatchAWholeFillAndEachChannelIsTheWeightedMean) {
  const SDL_Rect veil{-10, 12, 70, 200};
  for (const SDL_Color colour :
       {SDL_Color{0, 0, 0, 102}, SDL_Color{255, 255, 255, 3}, SDL_Color{200, 30, 90, 254}}) {
    SCOPED_TRACE(int(colour.a));
    SurfacePtr whole = ground(), pieces = ground();
    blendFill(whole.get(), {0, 0, kSize, kSize}, veil, colour);
    for (int x0 = 0, step = 7; x0 < kSize; x0 += step, step = step % 13 + 5) {
      for (int y0 = 0; y0 < kSize; y0 += 11)
        blendFill(pieces.get(), {x0, y0, step, 11}, veil, colour);
    }
    EXPECT_EQ(differing(whole.get(), pieces.get()), 0);
    const uint32_t inside = pixel(whole.get(), 30, 50), outside = pixel(whole.get(), 70, 50);
    EXPECT_EQ(outside, kGround);
    EXPECT_EQ(pixel(whole.get(), 30, 5), kGround);
    const uint8_t channels[] = {colour.b, colour.g, colour.r};
    for (int c = 0; c < 3; ++c) {
      const int shift = 8 * c;
      const double mean =
          (channels[c] * colour.a + ((kGround >> shift) & 0xff) * (255.0 - colour.a)) / 255;
      EXPECT_NEAR(double((inside >> shift) & 0xff), mean, 1.0) << "channel at bit " << shift;
    }
  }
}

// Tinted and multiplied copies are drawn as SDL's software renderer draws
// them, so pictures drawn either way blend alike.
TEST(TransformedBlit, TintedAndMultipliedCopiesMatchSdlsOwnDrawing) {
  SurfacePtr picture = noise(30, 22), photograph = noise(30, 22);
  auto* photo = static_cast<uint32_t*>(photograph->pixels);
  for (int i = 0; i < 30 * 22; ++i) photo[i] |= 0xff000000u;
  struct Case {
    const char* name;
    float x, y;
    BlitModulation modulation;
    SDL_Rect clip;
    bool multiply = false;
    bool opaque = false;  // the photograph, said to be opaque
  };
  const Case cases[] = {
      {"fading", 10.6f, 20.2f, {255, 255, 255, 140}, {0, 0, kSize, kSize}},
      {"tinted", 3, 5, {250, 90, 30, 255}, {0, 0, kSize, kSize}},
      {"both, partly off the frame", -7.3f, 80.9f, {200, 180, 10, 77}, {0, 0, kSize, kSize}},
      {"clipped", 40, 30, {255, 0, 128, 200}, {45, 20, 11, 25}},
      {"multiplied", 12.5f, 9, {255, 255, 255, 255}, {0, 0, kSize, kSize}, true},
      {"multiplied, tinted and fading", 50, 61.7f, {90, 200, 255, 180}, {0, 0, kSize, kSize}, true},
      {"an opaque picture fading",
       20.2f,
       7,
       {255, 255, 255, 93},
       {0, 0, kSize, kSize},
       false,
       true},
      {"an opaque picture tinted", 8, 33, {255, 128, 255, 255}, {0, 0, kSize, kSize}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr bySdl = noise(kSize, kSize), byUs = noise(kSize, kSize);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl.get());
    ASSERT_NE(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, &c.clip);

    SDL_Surface* drawn = c.opaque ? photograph.get() : picture.get();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, drawn);
    SDL_SetTextureBlendMode(texture, c.multiply ? SDL_BLENDMODE_MUL : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, c.modulation.r, c.modulation.g, c.modulation.b);
    SDL_SetTextureAlphaMod(texture, c.modulation.a);
    const SDL_FRect at{c.x, c.y, 30, 22};
    SDL_RenderCopyF(renderer, texture, nullptr, &at);
    BlitSource source = sourceOf(drawn, false);
    source.opaque = c.opaque;
    blendModulatedCopy(byUs.get(), c.clip, source, int(c.x), int(c.y), c.modulation, c.multiply);
    SDL_RenderFlush(renderer);

    long long differ = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) differ += pixel(bySdl.get(), x, y) != pixel(byUs.get(), x, y);
    }
    EXPECT_EQ(differ, 0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
  }
}

#ifdef BRIND_ROW_LOOP_DISPATCH
// Windows picks the row loops' AVX2 copies by asking the processor. Both
// copies must draw the same pixels: every placement and sampling, tinted and
// not, straight and premultiplied, and the upright copies and the veil.
TEST(RowLoops, TheAvx2CopiesDrawWhatTheBaselineDraws) {
  if (!rowLoopsUseAvx2) GTEST_SKIP() << "this processor has no AVX2";
  SurfacePtr picture = noise(40, 30);
  const SDL_Rect clip{0, 0, kSize, kSize};
  const BlitModulation tints[] = {{}, {200, 120, 40, 180}};
  auto draw = [&](bool avx2) {
    rowLoopsUseAvx2 = avx2;
    std::vector<SurfacePtr> drawings;
    auto next = [&] { return drawings.emplace_back(ground()).get(); };
    for (const BlitModulation& tint : tints) {
      for (bool premultiplied : {false, true}) {
        for (const Placement& p : kPlacements) {
          for (BlitSampling sampling : kSamplings) {
            blendTransformed(next(), clip, sourceOf(picture.get(), premultiplied),
                             placed(40, 30, p.degrees, p.xScale, p.yScale), tint, sampling);
          }
        }
      }
      for (bool multiply : {false, true}) {
        blendModulatedCopy(next(), clip, sourceOf(picture.get(), false), 7, 9, tint, multiply);
      }
      blendFill(next(), clip, {5, 6, 80, 70}, {tint.r, tint.g, tint.b, tint.a});
    }
    return drawings;
  };
  const auto baseline = draw(false);
  const auto avx2 = draw(true);
  for (size_t i = 0; i < baseline.size(); ++i) {
    long long changed = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x)
        changed += pixel(baseline[i].get(), x, y) != pixel(avx2[i].get(), x, y);
    }
    EXPECT_EQ(changed, 0) << "drawing " << i;
  }
}
#endif
