// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/error_screenshot.h"

#include "engine/log.h"
#include "engine/system_text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace online {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A surface over the image's own pixels (not copied).
Surface surfaceOver(const engine::CapturedImage& image) {
  // The image must outlive the surface and keep its buffer in place; freeing the surface leaves
  // the pixels alone.
  return Surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()),
                                                    image.width, image.height, 32, image.width * 4,
                                                    SDL_PIXELFORMAT_RGBA32));
}

// Widening to size_t before multiplying keeps large dimensions from overflowing int. With a
// shorter buffer SDL would read past its end.
bool holdsPixels(const engine::CapturedImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

}  // namespace

// 2048 units give 0.5; exactly 1024 still gives 1.
double screenshotScale(double contentWidth) {
  return contentWidth > kWidestScreenshotUnits ? kWidestScreenshotUnits / contentWidth : 1.0;
}

std::string screenshotFileName(int pixelWidth, int pixelHeight, int64_t epochSeconds) {
  const std::time_t time = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  return std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight) + "_" +
         std::to_string(local.tm_year + 1900) + std::to_string(local.tm_mon + 1) +
         std::to_string(local.tm_mday) + std::to_string(local.tm_hour) +
         std::to_string(local.tm_min) + std::to_string(local.tm_sec) + ".jpg";
}

engine::CapturedImage scaledCapture(const engine::CapturedImage& image, double scale) {
  if (scale >= 1 || !holdsPixels(image)) return image;
  engine::CapturedImage scaled;
  scaled.width = std::max(1, int(std::lround(image.width * scale)));
  scaled.height = std::max(1, int(std::lround(image.height * scale)));
  scaled.rgba.resize(size_t(scaled.width) * scaled.height * 4);
  Surface from = surfaceOver(image);
  Surface to = surfaceOver(scaled);
  if (!from || !to) return {};
  // Linear filtering: a shrunk screenshot should stay readable.
  if (SDL_SoftStretchLinear(from.get(), nullptr, to.get(), nullptr) != 0) {
    engine::log::warning("screenshot: cannot scale the capture: %s", SDL_GetError());
    return {};
  }
  return scaled;
}

bool saveJpeg(const engine::CapturedImage& image, const std::filesystem::path& file,
              double quality) {
  if (!holdsPixels(image)) return false;
  Surface surface = surfaceOver(image);
  if (!surface) return false;
  const int percent = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  const std::string name = engine::utf8FromPath(file);
  if (IMG_SaveJPG(surface.get(), name.c_str(), percent) != 0) {
    engine::log::warning("screenshot: cannot save %s: %s", name.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace online
