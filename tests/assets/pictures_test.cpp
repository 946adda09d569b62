// SPDX-License-Identifier: GPL-3.0-or-later
// What the screens rely on inside the pictures: sprite sheets drawn where
// their frame tables cut them, stones dark enough under light words, masks
// that hide what they should, and language pictures that differ.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "assets/support/picture.h"

namespace {

using assets_test::contrast;
using assets_test::luminance;
using assets_test::Picture;
using assets_test::Rect;

std::string resource(const std::string& rel) {
  return std::string(BRIND_RESOURCE_DIR) + "/" + rel;
}

Picture loadOrFail(const std::string& rel) {
  auto pic = Picture::load(resource(rel));
  if (!pic) {
    ADD_FAILURE() << "cannot load " << rel;
    return {};
  }
  return *pic;
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
  static void TearDownTestSuite() { IMG_Quit(); }
};

struct Sheet {
  const char* name;
  int width, height;
  std::vector<Rect> frames;
};

std::vector<Rect> iconFrames() {
  std::vector<Rect> frames;
  for (int k = 1; k <= 12; ++k) frames.push_back({36 * ((k - 1) % 4), 36 * ((k - 1) / 4), 36, 36});
  return frames;
}

// The frame tables the screens cut the sheets with, in plain units.
const std::vector<Sheet> kSheets = {
    {"buttons",
     504,
     188,
     {{253, 95, 249, 91}, {2, 95, 249, 91}, {253, 2, 249, 91}, {2, 2, 249, 91}}},
    {"stone", 250, 216, {{2, 109, 246, 105}, {2, 2, 246, 105}}},
    {"icons", 144, 108, iconFrames()},
    {"switch", 161, 278, {{2, 209, 157, 67}, {2, 140, 157, 67}, {2, 71, 157, 67}, {2, 2, 157, 67}}},
};

TEST_F(PictureTest, SpriteSheetsAreDrawnInsideTheirFramesOnly) {
  for (const Sheet& sheet : kSheets) {
    for (int scale : {1, 2}) {
      const std::string rel =
          std::string("images/") + sheet.name + (scale == 2 ? "@2x" : "") + ".png";
      SCOPED_TRACE(rel);
      Picture pic = loadOrFail(rel);
      if (pic.width() == 0) continue;
      ASSERT_EQ(pic.width(), sheet.width * scale);
      ASSERT_EQ(pic.height(), sheet.height * scale);
      for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        Rect f = sheet.frames[i].scaled(scale);
        ASSERT_LE(f.x + f.w, pic.width()) << "frame " << i + 1;
        ASSERT_LE(f.y + f.h, pic.height()) << "frame " << i + 1;
        // A frame cut from an empty or shifted drawing shows little or nothing.
        EXPECT_GT(pic.coverage(f), 0.25) << "frame " << i + 1 << " is nearly empty";
      }
      // Anything drawn outside every frame would mean the drawing and the
      // frame table disagree, and a frame would be cut off.
      int stray = 0;
      for (int y = 0; y < pic.height(); ++y) {
        for (int x = 0; x < pic.width(); ++x) {
          bool inFrame = false;
          for (const Rect& r : sheet.frames) inFrame = inFrame || r.scaled(scale).contains(x, y);
          if (!inFrame && pic.at(x, y).a > 8) ++stray;
        }
      }
      EXPECT_EQ(stray, 0) << "pixels drawn outside the frames";
    }
  }
}

TEST_F(PictureTest, MultipliedPicturesKeepLightWordsLegible) {
  // Multiply blending can only darken, so the worst case is a white
  // background, where the result is the picture's own colour. The words the
  // stones and strokes carry are light: normal, selected and hint colours.
  struct Case {
    const char* file;
    Rect area;  // where the words sit
  };
  const std::vector<Case> cases = {
      {"images/stone.png", {40, 2 + 30, 170, 40}},         // stone-def, around the word
      {"images/stone.png", {40, 109 + 30, 170, 40}},       // stone-bro
      {"images/startgame-stroke.png", {80, 34, 212, 40}},  // START GAME / Campaign
      {"images/settings-stroke.png", {60, 28, 150, 30}},   // SETTINGS / Relax / Zen
      {"images/premium-stroke.png", {70, 30, 200, 30}},    // the duels
  };
  const double wordColours[][3] = {{227, 224, 191}, {236, 182, 0}, {147, 255, 114}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Picture pic = loadOrFail(c.file);
    if (pic.width() == 0) continue;
    EXPECT_GT(pic.coverage(c.area, 200), 0.9) << "the word area should be solidly covered";
    auto m = pic.meanColour(c.area);
    double ground = luminance(m.r, m.g, m.b);
    for (const auto& w : wordColours) {
      double word = luminance(w[0] / 255, w[1] / 255, w[2] / 255);
      EXPECT_GE(contrast(word, ground), 3.0)
          << "word colour " << w[0] << "," << w[1] << "," << w[2];
    }
  }
}

TEST_F(PictureTest, TheBrokenStoneIsVisiblyCracked) {
  // The broken look must read differently from the whole stone: a dark crack
  // crosses it, so some of its pixels are much darker than any of the whole one.
  Picture pic = loadOrFail("images/stone.png");
  if (pic.width() == 0) return;
  auto darkPixels = [&](Rect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        auto p = pic.at(x, y);
        if (p.a > 200 && luminance(p.r / 255.0, p.g / 255.0, p.b / 255.0) < 0.012) ++n;
      }
    return n;
  };
  int whole = darkPixels({12, 12, 226, 80});
  int broken = darkPixels({12, 119, 226, 80});
  EXPECT_GT(broken, whole + 150);
}

TEST_F(PictureTest, IntroMasksShowOnlyAStripe) {
  for (const char* name :
       {"images/logo_mask2.png", "images/logo_mask3.png", "images/logo_mask4.png"}) {
    SCOPED_TRACE(name);
    Picture pic = loadOrFail(name);
    if (pic.width() == 0) continue;
    long bright = 0;
    int edgeLit = 0;
    for (int y = 0; y < pic.height(); ++y) {
      for (int x = 0; x < pic.width(); ++x) {
        auto p = pic.at(x, y);
        EXPECT_EQ(p.r, p.b) << "a mask is grey";
        bool edge = x < 2 || y < 2 || x >= pic.width() - 2 || y >= pic.height() - 2;
        if (edge && p.r > 8) ++edgeLit;
        if (p.r > 128) ++bright;
        if (::testing::Test::HasFailure()) return;
      }
    }
    // Black at the rim, so that a shifted mask hides everything it no longer covers.
    EXPECT_EQ(edgeLit, 0);
    double share = static_cast<double>(bright) / (pic.width() * pic.height());
    EXPECT_GT(share, 0.05);
    EXPECT_LT(share, 0.4);
    // The stripe is in the middle, so at the start offset (510 units aside) the copy is hidden.
    EXPECT_GT(pic.at(pic.width() / 2, pic.height() / 2).r, 200);
  }
}

TEST_F(PictureTest, ThumbnailGridShowsEachStyleUnderItsTouchArea) {
  // Touch area of row m, column n stands for style n + 5 (m - 1); its centre,
  // taken from the window's centre, lies at (-240 + 120 (n - 1), -30 + 120 (m - 1)),
  // and the grid's centre 90 below the window's centre.
  for (int scale : {1, 2}) {
    const std::string sfx = scale == 2 ? "@2x" : "";
    Picture grid = loadOrFail("images/settings-bg-var" + sfx + ".jpg");
    Picture mask = loadOrFail("images/settings-bg-var-mask.png");
    if (grid.width() == 0 || mask.width() == 0) return;
    std::vector<Picture> bgs;
    for (int s = 1; s <= 15; ++s)
      bgs.push_back(loadOrFail("images/bg" + std::to_string(s) + sfx + ".jpg"));
    // A coarse picture of the middle of a rectangle: 3 x 3 mean colours.
    auto signature = [](const Picture& p, Rect r) {
      std::vector<double> sig;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          auto m = p.meanColour({r.x + i * r.w / 3, r.y + j * r.h / 3, r.w / 3, r.h / 3});
          sig.insert(sig.end(), {m.r, m.g, m.b});
        }
      return sig;
    };
    std::vector<std::vector<double>> refs;
    for (const Picture& bg : bgs) {
      // The thumbnail is the middle of the background, as tall as it.
      int h = bg.height(), w = h * 112 / 104;
      refs.push_back(bg.width() == 0 ? std::vector<double>{}
                                     : signature(bg, {(bg.width() - w) / 2 + w / 7, h / 7,
                                                      w * 5 / 7, h * 5 / 7}));
    }
    for (int m = 1; m <= 3; ++m) {
      for (int n = 1; n <= 5; ++n) {
        const int style = n + 5 * (m - 1);
        SCOPED_TRACE("scale " + std::to_string(scale) + ", style " + std::to_string(style));
        const double ux = 597 / 2.0 - 240 + 120 * (n - 1);
        const double uy = 347 / 2.0 - 30 - 90 + 120 * (m - 1);
        EXPECT_GT(mask.at(static_cast<int>(ux), static_cast<int>(uy)).r, 200)
            << "mask hides the thumbnail";
        if (n < 5) {
          EXPECT_LT(mask.at(static_cast<int>(ux + 60), static_cast<int>(uy)).r, 60)
              << "cells run together";
        }
        const int half = 40 * scale;
        auto cell = signature(grid, {static_cast<int>(ux * scale) - half,
                                     static_cast<int>(uy * scale) - half, 2 * half, 2 * half});
        int best = 0;
        double bestDist = 1e9;
        for (int s = 0; s < 15; ++s) {
          const auto& ref = refs[s];
          if (ref.empty()) continue;
          double d = 0;
          for (std::size_t k = 0; k < ref.size(); ++k) d += (ref[k] - cell[k]) * (ref[k] - cell[k]);
          if (d < bestDist) bestDist = d, best = s + 1;
        }
        EXPECT_EQ(best, style);
      }
    }
  }
}

TEST_F(PictureTest, LanguagePicturesDifferBetweenLanguages) {
  // The same picture under both names would show one language to everyone.
  auto differ = [](const Picture& a, const Picture& b, Rect r) {
    long changed = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        auto p = a.at(x, y), q = b.at(x, y);
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) >
            60)
          ++changed;
      }
    return static_cast<double>(changed) / (r.w * r.h);
  };
  for (const char* base :
       {"images/logo-", "images/help-", "images/restart-", "modules/redeem-codes/promocode-"}) {
    for (const char* sfx : {"", "@2x"}) {
      SCOPED_TRACE(std::string(base) + "*" + sfx);
      Picture ru = loadOrFail(std::string(base) + "ru" + sfx + ".png");
      Picture en = loadOrFail(std::string(base) + "en" + sfx + ".png");
      if (ru.width() == 0 || en.width() != ru.width() || en.height() != ru.height()) continue;
      EXPECT_GT(differ(ru, en, {0, 0, ru.width(), ru.height()}), 0.01);
    }
  }
  // The switch sheet keeps both languages: each Russian frame differs from its English twin.
  Picture sw = loadOrFail("images/switch.png");
  if (sw.width() == 0) return;
  const Rect onRu{2, 2, 157, 67}, onEn{2, 71, 157, 67}, offRu{2, 140, 157, 67},
      offEn{2, 209, 157, 67};
  auto frameDiff = [&](Rect a, Rect b) {
    long changed = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        auto p = sw.at(a.x + x, a.y + y), q = sw.at(b.x + x, b.y + y);
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++changed;
      }
    return static_cast<double>(changed) / (a.w * a.h);
  };
  EXPECT_GT(frameDiff(onRu, onEn), 0.01);
  EXPECT_GT(frameDiff(offRu, offEn), 0.01);
  // And "on" reads differently from "off".
  EXPECT_GT(frameDiff(onRu, offRu), 0.1);
}

}  // namespace
