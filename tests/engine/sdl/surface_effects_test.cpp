// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/surface_effects.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace engine;

namespace {

uint32_t& at(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}
int alpha(uint32_t p) {
  return p >> 24;
}
int red(uint32_t p) {
  return (p >> 16) & 0xff;
}
int green(uint32_t p) {
  return (p >> 8) & 0xff;
}
int blue(uint32_t p) {
  return p & 0xff;
}

SurfacePtr filled(int w, int h, uint32_t argb) {
  SurfacePtr s = newArgbSurface(w, h);
  SDL_FillRect(s.get(), nullptr, argb);
  return s;
}

TEST(SurfaceEffects, PremultiplyScalesColoursByCoverage) {
  SurfacePtr s = filled(2, 1, 0x80ffc864);  // alpha 128, colour (255, 200, 100)
  at(s.get(), 1, 0) = 0x00ffffff;
  premultiply(s.get());
  uint32_t p = at(s.get(), 0, 0);
  EXPECT_EQ(alpha(p), 128);
  EXPECT_EQ(red(p), 128);
  EXPECT_EQ(green(p), 100);
  EXPECT_EQ(blue(p), 50);
  EXPECT_EQ(at(s.get(), 1, 0), 0u);
}

TEST(SurfaceEffects, HueRotationTurnsPrimariesAndKeepsGreys) {
  struct Case {
    double degrees;
    Color in;
    char dominant;
  };
  const Case cases[] = {
      {0, {1, 0, 0, 1}, 'r'},   {120, {1, 0, 0, 1}, 'g'}, {240, {1, 0, 0, 1}, 'b'},
      {360, {1, 0, 0, 1}, 'r'}, {120, {0, 1, 0, 1}, 'b'}, {-120, {1, 0, 0, 1}, 'b'},
  };
  for (const Case& c : cases) {
    Color out = hueRotate(c.in, c.degrees);
    char dominant = out.r > out.g && out.r > out.b ? 'r' : out.g > out.b ? 'g' : 'b';
    EXPECT_EQ(dominant, c.dominant) << c.degrees;
    EXPECT_DOUBLE_EQ(out.a, c.in.a);
  }
  Color grey = hueRotate({0.5, 0.5, 0.5, 1}, 77);
  EXPECT_NEAR(grey.r, 0.5, 1e-3);
  EXPECT_NEAR(grey.g, 0.5, 1e-3);
  EXPECT_NEAR(grey.b, 0.5, 1e-3);
}

TEST(SurfaceEffects, HueRotationOfPixelsMatchesTheColourForm) {
  SurfacePtr s = filled(1, 1, 0xc0e08020);
  hueRotate(s.get(), 45);
  Color expected = hueRotate({0xe0 / 255.0, 0x80 / 255.0, 0x20 / 255.0, 1}, 45);
  uint32_t p = at(s.get(), 0, 0);
  EXPECT_EQ(alpha(p), 0xc0);
  EXPECT_NEAR(red(p), expected.r * 255, 1);
  EXPECT_NEAR(green(p), expected.g * 255, 1);
  EXPECT_NEAR(blue(p), expected.b * 255, 1);
}

TEST(SurfaceEffects, BlurKeepsAnEvenPictureEvenUpToItsEdges) {
  SurfacePtr s = filled(30, 20, 0xff4080c0);
  gaussianBlur(s.get(), 6);
  for (auto [x, y] : {std::pair{0, 0}, {29, 19}, {15, 10}, {0, 10}}) {
    EXPECT_EQ(at(s.get(), x, y), 0xff4080c0u) << x << "," << y;
  }
}

TEST(SurfaceEffects, BlurSpreadsADotEvenlyAndKeepsItsColour) {
  SurfacePtr s = newArgbSurface(41, 41);
  at(s.get(), 20, 20) = 0xffff0000;
  gaussianBlur(s.get(), 3);
  double total = 0;
  for (int y = 0; y < 41; ++y) {
    for (int x = 0; x < 41; ++x) total += alpha(at(s.get(), x, y));
  }
  EXPECT_NEAR(total, 255, 255 * 0.1);  // coverage is moved, not made
  uint32_t centre = at(s.get(), 20, 20);
  EXPECT_GT(alpha(centre), alpha(at(s.get(), 23, 20)));
  EXPECT_EQ(alpha(at(s.get(), 23, 20)), alpha(at(s.get(), 17, 20)));
  EXPECT_EQ(alpha(at(s.get(), 20, 23)), alpha(at(s.get(), 20, 17)));
  EXPECT_EQ(alpha(at(s.get(), 0, 0)), 0);
  // Transparent neighbours must not darken it: still pure red where covered.
  EXPECT_EQ(red(at(s.get(), 22, 21)), 255);
  EXPECT_EQ(green(at(s.get(), 22, 21)), 0);
}

TEST(SurfaceEffects, MaskHidesWhereDarkAndOutsideItself) {
  SurfacePtr mask = filled(4, 2, 0xff000000);
  SDL_Rect whiteHalf{0, 0, 2, 2};
  SDL_FillRect(mask.get(), &whiteHalf, 0xffffffff);
  struct Case {
    const char* name;
    MaskPlacement placement;
    int leftAlpha, rightAlpha;
  };
  // The target is 8 × 2 pixels; its left and right quarters are probed.
  const Case cases[] = {
      {"mask stretched over the target", {0.5, 0, 1, 0}, 255, 0},
      {"mask shifted right by its width", {0.5, -4, 1, 0}, 0, 0},
      {"mask mirrored", {-0.5, 4, 1, 0}, 0, 255},
  };
  for (const Case& c : cases) {
    SurfacePtr target = filled(8, 2, 0xffffffff);
    applyMask(target.get(), mask.get(), c.placement);
    EXPECT_EQ(alpha(at(target.get(), 1, 1)), c.leftAlpha) << c.name;
    EXPECT_EQ(alpha(at(target.get(), 6, 1)), c.rightAlpha) << c.name;
    EXPECT_EQ(red(at(target.get(), 6, 1)), 255) << c.name;  // only coverage changes
  }
}

TEST(SurfaceEffects, AMaskLaidTexelOnPixelGivesEachPixelItsTexelsCoverage) {
  // White, black, half-transparent white and a dark grey, over an opaque row
  // and a nearly transparent one, where the rounding shows.
  const uint32_t texels[] = {0xffffffff, 0xff000000, 0x80ffffff, 0xff404040};
  const int expected[2][4] = {{255, 0, 128, 64}, {3, 0, 2, 1}};
  SurfacePtr mask = newArgbSurface(4, 2);
  for (int x = 0; x < 4; ++x) at(mask.get(), x, 0) = at(mask.get(), x, 1) = texels[x];
  // The same placement over a wider target is sampled between texels, where
  // every weight is 0 too: the columns the mask covers must come out alike.
  SurfacePtr exact = filled(4, 2, 0xffffffff), sampled = filled(5, 2, 0xffffffff);
  for (SDL_Surface* target : {exact.get(), sampled.get()}) {
    SDL_Rect faint{0, 1, target->w, 1};
    SDL_FillRect(target, &faint, 0x03ffffff);
    applyMask(target, mask.get(), {1, 0, 1, 0});
  }
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(alpha(at(exact.get(), x, y)), expected[y][x]) << x << "," << y;
      EXPECT_EQ(at(exact.get(), x, y), at(sampled.get(), x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(alpha(at(sampled.get(), 4, 0)), 0) << "outside the mask";
}

TEST(SurfaceEffects, CropCopiesTheRectangleAndClipsIt) {
  SurfacePtr s = filled(4, 4, 0xff000000);
  at(s.get(), 2, 1) = 0xffffffff;
  SurfacePtr part = cropArgb(s.get(), {2, 1, 5, 5});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->w, 2);
  EXPECT_EQ(part->h, 3);
  EXPECT_EQ(at(part.get(), 0, 0), 0xffffffffu);
  EXPECT_FALSE(cropArgb(s.get(), {10, 10, 2, 2}));
}

}  // namespace
