// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The textures the SDL backend makes beside the pictures' own: texts per
// string, font, size, wrap and alignment; masked, hue-rotated or blurred looks
// per object until their parameters change; and the premultiplied pixels of
// textures drawn turned or scaled. Looks not drawn for a while are let go.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/display.h"
#include "engine/sdl/canvas.h"
#include "engine/sdl/transformed_blit.h"

namespace engine {

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  double pixelsPerUnit = 1;
  uint64_t lastUsed = 0;
};

// Everything that decides how an object with a mask or filter looks.
struct EffectKey {
  std::string source;  // picture file, or the text's own key
  SDL_Rect sourceRect{0, 0, 0, 0};
  double hue = 0, blurPixels = 0;
  std::optional<Mask> mask;
  double boxX0 = 0, boxY0 = 0, boxW = 0, boxH = 0;
  bool premultiplied = false;
  bool operator==(const EffectKey& o) const;
};

class TextureCaches {
 public:
  explicit TextureCaches(Canvas& canvas) : canvas_(canvas) {}
  // The owner clears them while the renderer they belong to is still there.
  TextureCaches(const TextureCaches&) = delete;
  TextureCaches& operator=(const TextureCaches&) = delete;

  // The text rendered at `scale` window pixels per unit; nullptr when it
  // draws nothing.
  TextTexture* text(const Text& t, bool premultiplied, double scale);
  // The object's look for `key`, made from `source` when the key changed.
  SDL_Texture* effect(const DisplayObject& o, EffectKey key,
                      const std::function<SurfacePtr()>& source);
  // Looks made for masks and filters stay while their object is on screen.
  void keepEffectOf(const DisplayObject& o);
  // The texture's pixels: a premultiplied copy once it is drawn in a second
  // frame, read in place before.
  bool readPixels(SDL_Texture* texture, BlitSource& pixels);
  // Lets go of looks unused for a while (checked every 60 frames).
  void sweep();
  // Every text and look texture, for a renderer that goes away.
  void clear();

 private:
  struct TextKey {
    std::string text, fontFile;
    int pixels = 0;
    double fontSize = 0, wrapWidth = 0;
    TextAlign align = TextAlign::Left;
    bool premultiplied = false;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& k) const;
  };
  struct EffectTexture {
    EffectKey key;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  // A texture's pixels with premultiplied colours, for drawing it turned or
  // scaled. The texture's user data points back at its entry: a new texture
  // made where a destroyed one was has none, so a stale entry is never used.
  struct TexturePixels {
    SurfacePtr pixels;
    uint64_t firstUsed = 0, lastUsed = 0;
  };

  SurfacePtr premultipliedCopy(SDL_Texture* texture);
  SDL_Texture* makeEffect(const EffectKey& key, SurfacePtr pixels);
  // Every texture of texts and looks goes here, so its pixels go too.
  void destroy(SDL_Texture* texture);

  Canvas& canvas_;
  std::unordered_map<TextKey, TextTexture, TextKeyHash> texts_;
  std::unordered_map<const DisplayObject*, EffectTexture> effects_;
  std::unordered_map<SDL_Texture*, std::unique_ptr<TexturePixels>> texturePixels_;
};

}  // namespace engine
