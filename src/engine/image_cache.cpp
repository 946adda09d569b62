#include "engine/image_cache.h"

#include <SDL_image.h>

#include <cstdio>

namespace engine {

bool isDoubleResolution(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.find_last_of('.');
  // A dot before the last slash belongs to a directory, so "v1.2/coin@2x" has no extension and the
  // mark is looked for at the very end.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
  return dot >= 3 && file.compare(dot - 3, 3, "@2x") == 0;
}

std::pair<double, double> contentSizeOf(const std::string& file, int pixelWidth, int pixelHeight) {
  // A "@2x" file of 200 by 100 pixels gives 100 by 50 content units; other files give one unit per
  // pixel.
  double factor = isDoubleResolution(file) ? 0.5 : 1.0;
  return {pixelWidth * factor, pixelHeight * factor};
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface, SDL_ScaleMode scaleMode) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, scaleMode);
  }
  return texture;
}

ImageCache::ImageCache(SDL_Renderer* renderer, std::string resourceDir, SDL_ScaleMode scaleMode)
    : renderer_(renderer), scaleMode_(scaleMode), dir_(std::move(resourceDir)) {}

ImageCache::~ImageCache() {
  clear();
}

void ImageCache::clear() {
  for (auto& [file, picture] : pictures_) {
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    if (picture.premultiplied) SDL_DestroyTexture(picture.premultiplied);
  }
  pictures_.clear();
  surfaces_.clear();
}

// Call this while the old renderer still exists: destroying an SDL renderer frees its textures,
// and clear would then destroy them a second time.
void ImageCache::useRenderer(SDL_Renderer* renderer) {
  clear();
  renderer_ = renderer;
}

void ImageCache::reportMissing(const std::string& file, const char* why) {
  // A failure at frame 100 holds off new tries until frame 400.
  missingUntil_[file] = now_ + kRetryFrames;
  if (reported_.insert(file).second) {
    std::fprintf(stderr, "video: cannot load picture %s: %s\n", file.c_str(), why);
  }
}

SurfacePtr ImageCache::loadSurface(const std::string& file) {
  auto missing = missingUntil_.find(file);
  if (missing != missingUntil_.end()) {
    if (now_ < missing->second) return nullptr;
    missingUntil_.erase(missing);
  }
  const bool absolute =
      !file.empty() && (file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':'));
  SurfacePtr raw(IMG_Load((absolute ? file : dir_ + "/" + file).c_str()));
  if (!raw) {
    reportMissing(file, IMG_GetError());
    return nullptr;
  }
  return toArgb(raw.get());
}

SDL_Surface* ImageCache::surface(const std::string& file, uint64_t frame) {
  now_ = frame;
  auto it = surfaces_.find(file);
  if (it == surfaces_.end()) {
    SurfacePtr loaded = loadSurface(file);
    if (!loaded) return nullptr;
    it = surfaces_.emplace(file, Pixels{std::move(loaded), frame}).first;
  }
  it->second.lastUsed = frame;
  return it->second.surface.get();
}

Picture* ImageCache::get(const std::string& file, uint64_t frame) {
  now_ = frame;
  auto it = pictures_.find(file);
  if (it != pictures_.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  SurfacePtr surface = loadSurface(file);
  if (!surface) return nullptr;
  Picture picture;
  picture.texture = makeTexture(renderer_, surface.get(), scaleMode_);
  if (!picture.texture) {
    reportMissing(file, SDL_GetError());
    return nullptr;
  }
  picture.pixelWidth = surface->w;
  picture.pixelHeight = surface->h;
  std::tie(picture.contentWidth, picture.contentHeight) =
      contentSizeOf(file, surface->w, surface->h);
  picture.lastUsed = frame;
  return &pictures_.emplace(file, picture).first->second;
}

SDL_Texture* ImageCache::premultiplied(const std::string& file, Picture& picture) {
  if (picture.premultiplied) return picture.premultiplied;
  SurfacePtr surface = loadSurface(file);
  if (!surface) return nullptr;
  premultiply(surface.get());
  picture.premultiplied = makeTexture(renderer_, surface.get(), scaleMode_);
  return picture.premultiplied;
}

std::optional<std::pair<double, double>> ImageCache::contentSize(const std::string& file,
                                                                 uint64_t frame) {
  // Goes through get, so asking for the size loads the picture and counts as use.
  Picture* picture = get(file, frame);
  if (!picture) return std::nullopt;
  return std::make_pair(picture->contentWidth, picture->contentHeight);
}

void ImageCache::dropUnusedSince(uint64_t oldestFrame) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.lastUsed < oldestFrame) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      if (it->second.premultiplied) SDL_DestroyTexture(it->second.premultiplied);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(surfaces_, [&](const auto& entry) { return entry.second.lastUsed < oldestFrame; });
}

}  // namespace engine
