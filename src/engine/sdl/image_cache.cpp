// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/image_cache.h"
#include "engine/log.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <semaphore>
#endif

namespace engine {

bool isDoubleResolution(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
  return dot >= 3 && file.compare(dot - 3, 3, "@2x") == 0;
}

std::pair<double, double> contentSizeOf(const std::string& file, int pixelWidth, int pixelHeight) {
  double factor = isDoubleResolution(file) ? 0.5 : 1.0;
  return {pixelWidth * factor, pixelHeight * factor};
}

namespace {

bool drawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// A software renderer's streaming texture is the surface itself: locking it
// reads the pixels in place, for drawing them turned or scaled without SDL.
SDL_Texture* readableTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
  if (texture && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  return texture;
}

}  // namespace

SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface, SDL_ScaleMode scaleMode) {
  SDL_Texture* texture = nullptr;
  if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && drawsInSoftware(renderer)) {
    texture = readableTexture(renderer, surface);
  }
  if (!texture) texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, scaleMode);
  }
  return texture;
}

std::optional<BlitSource> pixelsInPlace(SDL_Texture* texture) {
  void* data = nullptr;
  int pitch = 0, w = 0, h = 0;
  Uint32 format = 0;
  SDL_QueryTexture(texture, &format, nullptr, &w, &h);
  if (format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockTexture(texture, nullptr, &data, &pitch) != 0)
    return std::nullopt;
  SDL_UnlockTexture(texture);
  return BlitSource{static_cast<const uint32_t*>(data), pitch / 4, w, h, false};
}

SurfacePtr copyOfPixelsInPlace(SDL_Texture* texture) {
  std::optional<BlitSource> pixels = pixelsInPlace(texture);
  if (!pixels) return nullptr;
  SurfacePtr copy = newArgbSurface(pixels->width, pixels->height);
  if (copy) {
    SDL_ConvertPixels(pixels->width, pixels->height, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                      pixels->pitchPixels * 4, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
  }
  return copy;
}

SDL_Rect visiblePart(SDL_Surface* argb) {
  const SDL_Rect whole{0, 0, argb->w, argb->h};
  if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0) return whole;
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        ptrdiff_t(y) * argb->pitch);
    int first = 0, last = argb->w - 1;
    while (first <= last && (row[first] >> 24) == 0) ++first;
    if (first > last) continue;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
  if (x1 < 0) return whole;  // nothing shows: let the drawing decide
  x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
  x1 = std::min(x1 + 2, argb->w), y1 = std::min(y1 + 2, argb->h);
  return {x0, y0, x1 - x0, y1 - y0};
}

ImageCache::ImageCache(SDL_Renderer* renderer, std::string resourceDir, SDL_ScaleMode scaleMode)
    : renderer_(renderer), scaleMode_(scaleMode), dir_(std::move(resourceDir)) {}

ImageCache::~ImageCache() {
  clear();
}

void ImageCache::destroy(Picture& picture) {
  if (picture.texture) SDL_DestroyTexture(picture.texture);
  if (picture.premultiplied) SDL_DestroyTexture(picture.premultiplied);
}

void ImageCache::clear() {
  surfaces_.clear();
  for (auto& [file, picture] : pictures_) destroy(picture);
  pictures_.clear();
  decoding_.clear();  // waits for what is still being decoded, at the old scale
}

void ImageCache::useRenderer(SDL_Renderer* renderer) {
  clear();
  renderer_ = renderer;
}

void ImageCache::reportMissing(const std::string& file, const char* why) {
  missingUntil_[file] = now_ + kRetryFrames;
  if (reported_.insert(file).second) {
    log::warning("video: cannot load picture %s: %s", file.c_str(), why);
  }
}

std::string ImageCache::pathOf(const std::string& file) const {
  const bool absolute =
      !file.empty() && (file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':'));
  return absolute ? file : dir_ + "/" + file;
}

bool ImageCache::isMissingNow(const std::string& file) {
  auto missing = missingUntil_.find(file);
  if (missing == missingUntil_.end()) return false;
  if (now_ < missing->second) return true;
  missingUntil_.erase(missing);
  return false;
}

namespace {

// Decodings at once in the whole process, on any thread: a picture's
// decoded pixels, their copy in our layout and its shrunken copy are all
// held for a moment, which for a double-resolution background is tens of
// megabytes; a few side by side would raise the peak far above what the
// game keeps.
// (A browser page without threads decodes one at a time anyway.)
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
struct DecodingSlot {};
#else
constexpr std::ptrdiff_t kDecodingsAtOnce = 2;
std::counting_semaphore<kDecodingsAtOnce> decodingSlots(kDecodingsAtOnce);

struct DecodingSlot {
  DecodingSlot() { decodingSlots.acquire(); }
  ~DecodingSlot() { decodingSlots.release(); }
  DecodingSlot(const DecodingSlot&) = delete;
  DecodingSlot& operator=(const DecodingSlot&) = delete;
};
#endif

}  // namespace

ImageCache::Decoded ImageCache::decodeFile(const std::string& path, bool doubleResolution,
                                           double pixelsPerUnit) {
  Decoded decoded;
  DecodingSlot slot;
  SurfacePtr raw(IMG_Load(path.c_str()));
  if (!raw) {
    decoded.error = IMG_GetError();
    return decoded;
  }
  SurfacePtr surface = toArgb(raw.get());
  raw.reset();  // before a shrunken copy is made
  if (!surface) {
    decoded.error = SDL_GetError();
    return decoded;
  }
  Pixels& pixels = decoded.pixels;
  std::tie(pixels.contentWidth, pixels.contentHeight) = contentSizeOf(path, surface->w, surface->h);
  if (doubleResolution) {
    // The pixels it covers on screen, when fewer than it holds.
    const int w = int(std::ceil(pixels.contentWidth * pixelsPerUnit - 1e-6));
    const int h = int(std::ceil(pixels.contentHeight * pixelsPerUnit - 1e-6));
    if (w < surface->w && h < surface->h) {
      if (SurfacePtr shrunk = shrinkArgb(surface.get(), w, h)) surface = std::move(shrunk);
    }
  }
  pixels.surface = std::move(surface);
  return decoded;
}

namespace {
// Where there are no threads (a browser page built without them), a picture
// asked for ahead is decoded when it is first needed instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kDecodeAhead = std::launch::deferred;
#else
constexpr std::launch kDecodeAhead = std::launch::async;
#endif
}  // namespace

void ImageCache::decodeAhead(const std::string& file) {
  if (pictures_.contains(file) || surfaces_.contains(file) || decoding_.contains(file)) return;
  if (isMissingNow(file)) return;
  decoding_.emplace(file, std::async(kDecodeAhead, decodeFile, pathOf(file),
                                     isDoubleResolution(file), pixelsPerUnit_));
}

bool ImageCache::isDecodedAhead(const std::string& file) const {
  auto it = decoding_.find(file);
  return it == decoding_.end() ||
         it->second.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

void ImageCache::setPixelsPerUnit(double pixels) {
  if (pixels == pixelsPerUnit_) return;
  clear();
  pixelsPerUnit_ = pixels;
}

ImageCache::Pixels* ImageCache::pixelsOfTexture(const std::string& file) {
  auto picture = pictures_.find(file);
  if (picture == pictures_.end()) return nullptr;
  std::optional<BlitSource> inPlace = pixelsInPlace(picture->second.texture);
  if (!inPlace) return nullptr;
  // Read only: the surface only names the texture's pixels.
  SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(inPlace->pixels), inPlace->width, inPlace->height, 32,
      inPlace->pitchPixels * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!view) return nullptr;
  Pixels pixels{std::move(view), picture->second.contentWidth, picture->second.contentHeight, now_,
                true};
  return &surfaces_.insert_or_assign(file, std::move(pixels)).first->second;
}

ImageCache::Pixels* ImageCache::decode(const std::string& file) {
  auto it = surfaces_.find(file);
  if (it != surfaces_.end()) {
    it->second.lastUsed = now_;
    return &it->second;
  }
  if (Pixels* kept = pixelsOfTexture(file)) return kept;
  Decoded decoded;
  if (auto ahead = decoding_.find(file); ahead != decoding_.end()) {
    decoded = ahead->second.get();  // waits only if it is still running
    decoding_.erase(ahead);
  } else {
    if (isMissingNow(file)) return nullptr;
    decoded = decodeFile(pathOf(file), isDoubleResolution(file), pixelsPerUnit_);
  }
  if (!decoded.pixels.surface) {
    reportMissing(file, decoded.error.c_str());
    return nullptr;
  }
  ++decodes_;
  decoded.pixels.lastUsed = now_;
  return &surfaces_.emplace(file, std::move(decoded.pixels)).first->second;
}

SDL_Surface* ImageCache::surface(const std::string& file, uint64_t frame) {
  now_ = frame;
  Pixels* pixels = decode(file);
  return pixels ? pixels->surface.get() : nullptr;
}

std::pair<double, double> ImageCache::surfaceContentSize(const std::string& file) const {
  auto it = surfaces_.find(file);
  if (it == surfaces_.end()) return {0, 0};
  return {it->second.contentWidth, it->second.contentHeight};
}

Picture* ImageCache::get(const std::string& file, uint64_t frame) {
  now_ = frame;
  auto it = pictures_.find(file);
  if (it != pictures_.end()) {
    it->second.lastUsed = std::max(it->second.lastUsed, frame);
    return &it->second;
  }
  Pixels* pixels = decode(file);
  if (!pixels) return nullptr;
  SDL_Surface* surface = pixels->surface.get();
  Picture picture;
  picture.texture = makeTexture(renderer_, surface, scaleMode_);
  if (!picture.texture) {
    reportMissing(file, SDL_GetError());
    return nullptr;
  }
  picture.opaque = isOpaque(surface);
  picture.visible = picture.opaque ? SDL_Rect{0, 0, surface->w, surface->h} : visiblePart(surface);
  picture.pixelWidth = surface->w;
  picture.pixelHeight = surface->h;
  picture.contentWidth = pixels->contentWidth;
  picture.contentHeight = pixels->contentHeight;
  picture.lastUsed = frame;
  // A texture that holds its pixels readably serves them from now on: the
  // decoded copy goes at once instead of doubling the picture for a while.
  if (pixelsInPlace(picture.texture)) surfaces_.erase(file);
  return &pictures_.emplace(file, picture).first->second;
}

bool ImageCache::preload(const std::string& file, uint64_t frame, uint64_t keepUntilFrame) {
  Picture* picture = get(file, frame);
  if (!picture) return false;
  picture->lastUsed = std::max(picture->lastUsed, keepUntilFrame);
  return true;
}

SDL_Texture* ImageCache::premultiplied(const std::string& file, Picture& picture) {
  if (picture.premultiplied) return picture.premultiplied;
  // From the decoded pixels, which stay a while after the texture is made,
  // or later from the texture's own.
  Pixels* pixels = decode(file);
  if (!pixels) return nullptr;
  SurfacePtr copy = toArgb(pixels->surface.get());
  if (!copy) return nullptr;
  premultiply(copy.get());
  picture.premultiplied = makeTexture(renderer_, copy.get(), scaleMode_);
  return picture.premultiplied;
}

std::optional<std::pair<double, double>> ImageCache::contentSize(const std::string& file,
                                                                 uint64_t frame) {
  Picture* picture = get(file, frame);
  if (!picture) return std::nullopt;
  return std::make_pair(picture->contentWidth, picture->contentHeight);
}

void ImageCache::dropUnusedSince(uint64_t oldestFrame) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.lastUsed < oldestFrame) {
      if (auto pixels = surfaces_.find(it->first);
          pixels != surfaces_.end() && pixels->second.ofTexture) {
        surfaces_.erase(pixels);
      }
      destroy(it->second);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  dropPixelsUnusedSince(oldestFrame);
}

void ImageCache::dropPixelsUnusedSince(uint64_t oldestFrame) {
  std::erase_if(surfaces_, [&](const auto& entry) { return entry.second.lastUsed < oldestFrame; });
}

}  // namespace engine
