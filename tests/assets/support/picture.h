// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A decoded picture file as 8-bit RGBA, for checking what the build made.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assets_test {

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct Rect {
  int x, y, w, h;
  Rect scaled(int s) const { return {x * s, y * s, w * s, h * s}; }
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class Picture {
 public:
  // Empty when the file is missing or does not decode.
  static std::optional<Picture> load(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const;

  // Share of pixels in `area` whose alpha is above `minAlpha`.
  double coverage(Rect area, int minAlpha = 16) const;
  // Mean colour of the opaque part of `area`, channels 0..1, alpha-weighted.
  struct Mean {
    double r, g, b;
  };
  Mean meanColour(Rect area) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba> pixels_;
};

// First bytes of a file, to tell PNG from JPEG whatever the name says.
std::string fileSignature(const std::string& path, std::size_t bytes);

// WCAG relative luminance and contrast ratio of two sRGB colours (0..1).
double luminance(double r, double g, double b);
double contrast(double lumA, double lumB);

}  // namespace assets_test
