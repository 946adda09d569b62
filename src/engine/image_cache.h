#pragma once
// Pictures by file name, loaded once and kept as textures of one renderer.
// Names are relative to the resource directory unless they are absolute (a
// downloaded picture). A missing or unreadable file is reported once and drawn
// as nothing; it is looked for again now and then, since downloads arrive late.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <SDL.h>

#include "engine/surface_effects.h"

namespace engine {

// A file whose name carries "@2x" right before its extension holds twice the
// pixels of its size in content units.
bool isDoubleResolution(const std::string& file);
std::pair<double, double> contentSizeOf(const std::string& file, int pixelWidth, int pixelHeight);

// A texture of the surface, blending normally, scaled as asked.
SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface, SDL_ScaleMode scaleMode);

struct Picture {
  SDL_Texture* texture = nullptr;
  SDL_Texture* premultiplied = nullptr;  // made on first multiply-blended draw
  int pixelWidth = 0, pixelHeight = 0;
  double contentWidth = 0, contentHeight = 0;
  uint64_t lastUsed = 0;
};

class ImageCache {
 public:
  // Textures are scaled smoothly (linear) or by nearest pixel.
  ImageCache(SDL_Renderer* renderer, std::string resourceDir, SDL_ScaleMode scaleMode);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // nullptr when the file is missing or unreadable.
  Picture* get(const std::string& file, uint64_t frame);
  // The texture with premultiplied colours, for multiply blending.
  SDL_Texture* premultiplied(const std::string& file, Picture& picture);
  // The file's pixels as ARGB8888, kept for masks and filters; do not free.
  SDL_Surface* surface(const std::string& file, uint64_t frame);
  std::optional<std::pair<double, double>> contentSize(const std::string& file, uint64_t frame);
  // Drops pictures not drawn since `oldestFrame`.
  void dropUnusedSince(uint64_t oldestFrame);
  void clear();
  // Textures belong to one renderer: a new one starts the cache afresh.
  void useRenderer(SDL_Renderer* renderer);

 private:
  SurfacePtr loadSurface(const std::string& file);
  void reportMissing(const std::string& file, const char* why);

  SDL_Renderer* renderer_;
  SDL_ScaleMode scaleMode_;
  std::string dir_;
  std::unordered_map<std::string, Picture> pictures_;
  struct Pixels {
    SurfacePtr surface;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<std::string, Pixels> surfaces_;
  static constexpr uint64_t kRetryFrames = 300;
  uint64_t now_ = 0;
  std::unordered_map<std::string, uint64_t> missingUntil_;  // file: frame of the next try
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
