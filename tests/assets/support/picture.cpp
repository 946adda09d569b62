// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/support/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace assets_test {

std::optional<Picture> Picture::load(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (raw == nullptr) return std::nullopt;
  // RGBA32 puts the bytes in memory as r, g, b, a on either endianness, matching the member order
  // of Rgba.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (rgba == nullptr) return std::nullopt;
  Picture pic;
  pic.width_ = rgba->w;
  pic.height_ = rgba->h;
  pic.pixels_.resize(static_cast<std::size_t>(rgba->w) * rgba->h);
  static_assert(sizeof(Rgba) == 4, "rows are copied as they are");
  for (int y = 0; y < rgba->h; ++y) {
    // SDL may pad its rows, so the source steps by pitch while the destination steps by width.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    std::memcpy(&pic.pixels_[static_cast<std::size_t>(y) * rgba->w], row, 4u * rgba->w);
  }
  SDL_FreeSurface(rgba);
  return pic;
}

Rgba Picture::at(int x, int y) const {
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

double Picture::coverage(Rect area, int minAlpha) const {
  long covered = 0, total = 0;
  // A rectangle with x -2 and w 4 counts columns 0 and 1 only, so the share is of the clipped
  // area.
  for (int y = std::max(0, area.y); y < std::min(height_, area.y + area.h); ++y) {
    for (int x = std::max(0, area.x); x < std::min(width_, area.x + area.w); ++x) {
      ++total;
      if (at(x, y).a > minAlpha) ++covered;
    }
  }
  return total == 0 ? 0.0 : static_cast<double>(covered) / total;
}

Picture::Mean Picture::meanColour(Rect area) const {
  double r = 0, g = 0, b = 0, weight = 0;
  for (int y = std::max(0, area.y); y < std::min(height_, area.y + area.h); ++y) {
    for (int x = std::max(0, area.x); x < std::min(width_, area.x + area.w); ++x) {
      Rgba p = at(x, y);
      double a = p.a / 255.0;
      r += a * p.r / 255.0;
      g += a * p.g / 255.0;
      b += a * p.b / 255.0;
      weight += a;
    }
  }
  // A fully transparent or empty area gives black instead of dividing by zero. Opaque red beside
  // blue at alpha 51 has weight 1.2 and gives about (0.83, 0, 0.17).
  if (weight == 0) return {0, 0, 0};
  return {r / weight, g / weight, b / weight};
}

std::string fileSignature(const std::string& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string head(bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(bytes));
  // A short file yields fewer bytes, and one that cannot be opened yields an empty string.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

static double linearChannel(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) {
  return 0.2126 * linearChannel(r) + 0.7152 * linearChannel(g) + 0.0722 * linearChannel(b);
}

double contrast(double lumA, double lumB) {
  double hi = std::max(lumA, lumB), lo = std::min(lumA, lumB);
  // The order of the arguments does not matter; white against black gives 1.05 / 0.05 = 21.
  return (hi + 0.05) / (lo + 0.05);
}

}  // namespace assets_test
