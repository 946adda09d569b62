// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures by file name, loaded once and kept as textures of one renderer.
// Names are relative to the resource directory unless they are absolute (a
// downloaded picture). A missing or unreadable file is reported once and drawn
// as nothing; it is looked for again now and then, since downloads arrive late.
// Files may be decoded ahead of their first drawing on worker threads; only
// the pixels are made there, textures always on the drawing thread, and a
// drawing that needs a file still being decoded waits for it, so what is
// drawn never depends on how fast a decoding was.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <SDL.h>

#include "engine/sdl/surface_effects.h"
#include "engine/sdl/transformed_blit.h"

namespace engine {

// A file whose name carries "@2x" right before its extension holds twice the
// pixels of its size in content units.
bool isDoubleResolution(const std::string& file);
std::pair<double, double> contentSizeOf(const std::string& file, int pixelWidth, int pixelHeight);

// A texture of the surface, blending normally, scaled as asked. On a
// software renderer an ARGB8888 surface gives a streaming texture, whose
// pixels SDL_LockTexture reads in place.
SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface, SDL_ScaleMode scaleMode);
// The pixels of such a streaming ARGB8888 texture, read in place; nothing
// for any other texture.
std::optional<BlitSource> pixelsInPlace(SDL_Texture* texture);
// A copy of such a texture's pixels; nothing for any other texture.
SurfacePtr copyOfPixelsInPlace(SDL_Texture* texture);

struct Picture {
  SDL_Texture* texture = nullptr;
  SDL_Texture* premultiplied = nullptr;  // made on first multiply-blended draw
  int pixelWidth = 0, pixelHeight = 0;   // of the texture, after any shrinking
  double contentWidth = 0, contentHeight = 0;
  bool opaque = false;  // no pixel lets anything through: drawn without blending
  // The texels that are not wholly transparent, with one more around them
  // that smoothing reaches (all of it when the picture has none).
  SDL_Rect visible{0, 0, 0, 0};
  uint64_t lastUsed = 0;
};

// The box around a picture's texels that are not wholly transparent, grown
// by one texel each way within the picture; the whole picture when all are.
SDL_Rect visiblePart(SDL_Surface* argb);

class ImageCache {
 public:
  // Textures are scaled smoothly (linear) or by nearest pixel.
  ImageCache(SDL_Renderer* renderer, std::string resourceDir, SDL_ScaleMode scaleMode);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // How many window pixels a content unit covers. A double-resolution file
  // is shrunk once, as it is decoded, to the pixels it covers on screen when
  // that is fewer, and only the shrunken copy is kept. A new value starts
  // the cache afresh.
  void setPixelsPerUnit(double pixels);
  // nullptr when the file is missing or unreadable.
  Picture* get(const std::string& file, uint64_t frame);
  // Starts decoding the file on a worker thread, unless it is decoded, being
  // decoded or known to be missing.
  void decodeAhead(const std::string& file);
  // False while a decoding started by decodeAhead is still running.
  bool isDecodedAhead(const std::string& file) const;
  // Loads pictures ahead of their first drawing; they count as used until
  // `keepUntilFrame`. False when one could not be loaded.
  bool preload(const std::string& file, uint64_t frame, uint64_t keepUntilFrame);
  // The texture with premultiplied colours, for multiply blending.
  SDL_Texture* premultiplied(const std::string& file, Picture& picture);
  // The file's pixels as ARGB8888 (shrunk like its texture), kept for masks
  // and filters; read only, do not free. Once the decoded pixels are let go,
  // a texture that holds its pixels readably (a software renderer's) serves
  // them instead of a second decoding.
  SDL_Surface* surface(const std::string& file, uint64_t frame);
  // The content size of what surface() gave for the file.
  std::pair<double, double> surfaceContentSize(const std::string& file) const;
  // How many files were decoded so far (each should be decoded only once).
  uint64_t decodeCount() const { return decodes_; }
  std::optional<std::pair<double, double>> contentSize(const std::string& file, uint64_t frame);
  // Drops pictures not drawn since `oldestFrame`.
  void dropUnusedSince(uint64_t oldestFrame);
  // Drops decoded pixels not asked for since `oldestFrame` (the textures stay).
  void dropPixelsUnusedSince(uint64_t oldestFrame);
  void clear();
  // Textures belong to one renderer: a new one starts the cache afresh.
  void useRenderer(SDL_Renderer* renderer);

 private:
  struct Pixels {
    SurfacePtr surface;
    double contentWidth = 0, contentHeight = 0;
    uint64_t lastUsed = 0;
    bool ofTexture = false;  // the texture's own pixels: they go with it
  };
  struct Decoded {
    Pixels pixels;
    std::string error;  // why there are no pixels
  };
  // Decodes the file (shrunk as setPixelsPerUnit says) into the kept pixels.
  Pixels* decode(const std::string& file);
  // The pixels of the file's texture, read in place; nullptr when it has
  // none or they cannot be read.
  Pixels* pixelsOfTexture(const std::string& file);
  void destroy(Picture& picture);
  // The file's pixels, on any thread: touches nothing of the cache.
  static Decoded decodeFile(const std::string& path, bool doubleResolution, double pixelsPerUnit);
  std::string pathOf(const std::string& file) const;
  bool isMissingNow(const std::string& file);
  void reportMissing(const std::string& file, const char* why);

  SDL_Renderer* renderer_;
  SDL_ScaleMode scaleMode_;
  std::string dir_;
  double pixelsPerUnit_ = 1;
  uint64_t decodes_ = 0;
  std::unordered_map<std::string, Picture> pictures_;
  std::unordered_map<std::string, Pixels> surfaces_;
  std::unordered_map<std::string, std::future<Decoded>> decoding_;  // on worker threads
  static constexpr uint64_t kRetryFrames = 300;
  uint64_t now_ = 0;
  std::unordered_map<std::string, uint64_t> missingUntil_;  // file: frame of the next try
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
