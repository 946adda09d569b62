// SPDX-License-Identifier: GPL-3.0-or-later
// The looks of a stone as a red-green colour-blind player sees them. The real
// game is photographed through the automation driver in each look (normal,
// hinted, selected, one of a wrong pair), every picture is passed through the
// colour-vision simulation of Machado, Oliveira and Fernandes (2009, severity
// 1: no working L or M cones), and each two looks of the same stone must
// still differ visibly: enough of the stone's pixels change by more than a
// glance's colour difference.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"
#include "engine/system_text.h"
#include "screens/board_screen.h"
#include "screens/support/game_binary.h"

namespace {

using nlohmann::json;
using screens_test::centre;
using screens_test::Install;
using screens_test::named;
using screens_test::nodes;
namespace fs = std::filesystem;

using Matrix = std::array<double, 9>;  // row-major, on linear RGB

// Machado et al. 2009, severity 1.0.
constexpr Matrix kProtanopia = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                                0.099216, -0.003882, -0.048116, 1.051998};
constexpr Matrix kDeuteranopia = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                                  0.047413, -0.011820, 0.042940,  0.968881};

// A colour difference (CIE 1976 ΔE) that reads at a glance, not only side by
// side: about five times the just-noticeable difference of 2.3.
constexpr double kGlanceDeltaE = 12;
// How much of the stone must change that much: 2.5 % of a stone of 246 x 105
// units is about 650 pixels, a patch of 25 x 25 at 1366 x 768, the size of a
// mark badge's solid part. A word recoloured in a hue the player cannot tell
// apart changes far fewer pixels by that much.
constexpr double kVisibleShare = 0.025;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> pixels;
};

Picture load(const fs::path& file) {
  Picture picture;
  SDL_Surface* raw = IMG_Load(engine::utf8FromPath(file).c_str());
  if (!raw) {
    ADD_FAILURE() << "cannot read " << file << ": " << IMG_GetError();
    return picture;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(raw);
  picture.width = rgb->w;
  picture.height = rgb->h;
  const auto* bytes = static_cast<const uint8_t*>(rgb->pixels);
  for (int y = 0; y < rgb->h; ++y) {
    for (int x = 0; x < rgb->w; ++x) {
      const uint8_t* p = bytes + y * rgb->pitch + x * 3;
      picture.pixels.push_back({p[0], p[1], p[2]});
    }
  }
  SDL_FreeSurface(rgb);
  return picture;
}

double linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour as the simulated eye sees it, in CIELAB (D65).
std::array<double, 3> seenAs(const std::array<uint8_t, 3>& pixel, const Matrix& m) {
  const double r0 = linear(pixel[0]), g0 = linear(pixel[1]), b0 = linear(pixel[2]);
  auto clamp = [](double v) { return std::min(std::max(v, 0.0), 1.0); };
  const double r = clamp(m[0] * r0 + m[1] * g0 + m[2] * b0);
  const double g = clamp(m[3] * r0 + m[4] * g0 + m[5] * b0);
  const double b = clamp(m[6] * r0 + m[7] * g0 + m[8] * b0);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The share of the box's pixels whose simulated colours differ by more than
// kGlanceDeltaE between the two pictures.
double visiblyChanged(const Picture& a, const Picture& b, const engine::Bounds& box,
                      const Matrix& eye) {
  int changed = 0, total = 0;
  for (int y = std::max(0, int(box.yMin)); y < std::min(a.height, int(box.yMax)); ++y) {
    for (int x = std::max(0, int(box.xMin)); x < std::min(a.width, int(box.xMax)); ++x) {
      const size_t i = size_t(y) * size_t(a.width) + size_t(x);
      const auto p = seenAs(a.pixels[i], eye), q = seenAs(b.pixels[i], eye);
      const double delta = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
      if (delta > kGlanceDeltaE) ++changed;
      ++total;
    }
  }
  return total ? double(changed) / total : 0;
}

engine::Bounds boundsOf(const json& node) {
  const auto& b = node["bounds"];
  return {b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()};
}

TEST(ColourBlindLooks, EveryLookOfAStoneStaysVisiblyApartWithoutRedOrGreen) {
  Install install;
  const std::vector<std::string> args = {"--scene",        "game",     "--params",
                                         R"({"level":7})", "--window", "1366x768"};
  const std::string intro = "advance 6400\n";
  // Which stone the hint lights, and one that shares no category with it.
  const auto probe = screens_test::play(install, 1, intro + "key h\ndump\n", args);
  ASSERT_EQ(probe.size(), 4u);
  const auto tiles = nodes(probe[2], [](const json& n) {
    return n.value("name", "").starts_with("tile-") && n.contains("fields");
  });
  ASSERT_EQ(tiles.size(), 28u);
  const std::string hint = screens::hexOf(screens::kHintColour);
  json hinted, stranger;
  for (const auto& tile : tiles) {
    const std::string word = "word-" + std::to_string(tile["fields"]["index"].get<int>());
    if (named(probe[2], word)["fields"].value("colour", "") == hint) hinted = tile;
  }
  ASSERT_FALSE(hinted.is_null()) << "the hint lit no stone";
  for (const auto& tile : tiles) {
    bool shares = false;
    for (const auto& c : tile["fields"]["categories"]) {
      for (const auto& d : hinted["fields"]["categories"]) shares = shares || c == d;
    }
    if (!shares) stranger = tile;
  }
  ASSERT_FALSE(stranger.is_null());

  // The same board again, photographed in each look of the hinted stone.
  const fs::path shots = install.io();
  auto shot = [&](const char* look) { return "shot " + (shots / look).string() + ".png\n"; };
  const std::string stone = "tap " + centre(hinted) + "\n";
  const auto played = screens_test::play(
      install, 2,
      intro + shot("normal") + "key h\n" + shot("hinted") + stone + shot("selected") + stone +
          stone + "tap " + centre(stranger) + "\nadvance 350\n" + shot("wrong") + "dump\n",
      args);
  ASSERT_EQ(played.size(), 13u);
  EXPECT_EQ(named(played[11], hinted["name"])["fields"]["look"], "wrong")
      << "the last picture shows the wrong pair before its reset";

  // The stone and its marks: its box, grown by the outline's reach.
  engine::Bounds box = boundsOf(hinted);
  const double grow = screens::kOutlineMargin + screens::kOutlineStroke + 4;
  box = {box.xMin - grow, box.yMin - grow, box.xMax + grow, box.yMax + grow};

  const char* looks[] = {"normal", "hinted", "selected", "wrong"};
  std::vector<Picture> pictures;
  for (const char* look : looks) pictures.push_back(load(shots / (std::string(look) + ".png")));
  for (const auto& picture : pictures) ASSERT_EQ(picture.width, 1366);
  const struct {
    const char* name;
    const Matrix& eye;
  } eyes[] = {{"protanopia", kProtanopia}, {"deuteranopia", kDeuteranopia}};
  for (const auto& eye : eyes) {
    for (size_t i = 0; i < std::size(looks); ++i) {
      for (size_t j = i + 1; j < std::size(looks); ++j) {
        const double share = visiblyChanged(pictures[i], pictures[j], box, eye.eye);
        EXPECT_GE(share, kVisibleShare)
            << looks[i] << " and " << looks[j] << " look alike with " << eye.name << ": "
            << share * 100 << " % of the stone differ";
        RecordProperty(std::string(eye.name) + "-" + looks[i] + "-" + looks[j],
                       std::to_string(share));
      }
    }
  }
}

}  // namespace
