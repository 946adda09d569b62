// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/texture_caches.h"

#include <cmath>

#include "engine/sdl/image_cache.h"
#include "engine/sdl/surface_effects.h"

namespace engine {

namespace {

// Cached looks that were not drawn for this many frames are let go.
constexpr uint64_t kTextIdleFrames = 120;
constexpr uint64_t kEffectIdleFrames = 120;
constexpr uint64_t kPictureIdleFrames = 1800;
// Decoded pixels stay a little after their texture is made, for the
// premultiplied, masked or filtered looks a first drawing may ask for.
constexpr uint64_t kPixelsIdleFrames = 120;

}  // namespace

bool EffectKey::operator==(const EffectKey& o) const {
  auto sameMask = [](const std::optional<Mask>& a, const std::optional<Mask>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->file == b->file && a->x == b->x && a->y == b->y && a->xScale == b->xScale &&
                  a->yScale == b->yScale);
  };
  return source == o.source && SDL_RectEquals(&sourceRect, &o.sourceRect) && hue == o.hue &&
         blurPixels == o.blurPixels && sameMask(mask, o.mask) && boxX0 == o.boxX0 &&
         boxY0 == o.boxY0 && boxW == o.boxW && boxH == o.boxH && premultiplied == o.premultiplied;
}

size_t TextureCaches::TextKeyHash::operator()(const TextKey& k) const {
  size_t h = std::hash<std::string>()(k.text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(k.fontFile));
  mix(std::hash<int>()(k.pixels));
  mix(std::hash<double>()(k.fontSize));
  mix(std::hash<double>()(k.wrapWidth));
  mix(size_t(k.align) * 2 + k.premultiplied);
  return h;
}

TextTexture* TextureCaches::text(const Text& t, bool premultiplied, double scale) {
  TextKey key{t.text(),
              canvas_.text->fontFileFor(t.font()),
              std::max(1, int(std::lround(t.fontSize() * scale))),
              t.fontSize(),
              t.wrapWidth(),
              t.align(),
              premultiplied};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextRenderer::Rendered rendered =
        canvas_.text->render(t.text(), t.font(), t.fontSize(), t.wrapWidth(), t.align(), scale);
    TextTexture entry;
    if (rendered.surface) {
      if (premultiplied) premultiply(rendered.surface.get());
      entry.texture = makeTexture(canvas_.renderer, rendered.surface.get(), canvas_.scaleMode());
      entry.width = rendered.surface->w;
      entry.height = rendered.surface->h;
      entry.pixelsPerUnit = rendered.pixelsPerUnit;
    }
    it = texts_.emplace(std::move(key), entry).first;
  }
  it->second.lastUsed = canvas_.frame;
  return it->second.texture ? &it->second : nullptr;
}

SDL_Texture* TextureCaches::effect(const DisplayObject& o, EffectKey key,
                                   const std::function<SurfacePtr()>& source) {
  auto it = effects_.find(&o);
  if (it != effects_.end() && it->second.key == key) {
    it->second.lastUsed = canvas_.frame;
    return it->second.texture;
  }
  SDL_Texture* texture = makeEffect(key, source());
  if (it != effects_.end()) {
    if (it->second.texture) destroy(it->second.texture);
    it->second = {std::move(key), texture, canvas_.frame};
  } else {
    effects_.emplace(&o, EffectTexture{std::move(key), texture, canvas_.frame});
  }
  return texture;
}

SDL_Texture* TextureCaches::makeEffect(const EffectKey& key, SurfacePtr pixels) {
  ImageCache& images = *canvas_.images;
  SDL_Surface* mask = nullptr;
  if (pixels && key.mask) {
    mask = images.surface(key.mask->file, canvas_.frame);
    if (!mask) pixels.reset();  // a missing mask hides everything
  }
  if (!pixels) return nullptr;
  if (key.hue != 0) hueRotate(pixels.get(), key.hue);
  if (key.blurPixels > 0) gaussianBlur(pixels.get(), key.blurPixels);
  if (mask) {
    // The mask's centre sits at the object's centre moved by the offset.
    auto [mw, mh] = images.surfaceContentSize(key.mask->file);
    double spanU = mw * key.mask->xScale, spanV = mh * key.mask->yScale;
    double cx = key.boxX0 + key.boxW / 2 + key.mask->x;
    double cy = key.boxY0 + key.boxH / 2 + key.mask->y;
    MaskPlacement placement;
    if (std::fabs(spanU) > 1e-9 && std::fabs(spanV) > 1e-9) {
      placement.uScale = key.boxW / pixels->w * mask->w / spanU;
      placement.uOffset = (key.boxX0 - cx) / spanU * mask->w + mask->w / 2.0;
      placement.vScale = key.boxH / pixels->h * mask->h / spanV;
      placement.vOffset = (key.boxY0 - cy) / spanV * mask->h + mask->h / 2.0;
    } else {
      placement.uScale = 0, placement.uOffset = -1;  // a mask of no size hides all
    }
    applyMask(pixels.get(), mask, placement);
  }
  if (key.premultiplied) premultiply(pixels.get());
  return makeTexture(canvas_.renderer, pixels.get(), canvas_.scaleMode());
}

void TextureCaches::keepEffectOf(const DisplayObject& o) {
  if (auto it = effects_.find(&o); it != effects_.end()) it->second.lastUsed = canvas_.frame;
}

bool TextureCaches::readPixels(SDL_Texture* texture, BlitSource& pixels) {
  auto it = texturePixels_.find(texture);
  if (it == texturePixels_.end() || SDL_GetTextureUserData(texture) != it->second.get()) {
    auto entry = std::make_unique<TexturePixels>();
    entry->firstUsed = canvas_.frame;
    SDL_SetTextureUserData(texture, entry.get());
    it = texturePixels_.insert_or_assign(texture, std::move(entry)).first;
  }
  TexturePixels& entry = *it->second;
  entry.lastUsed = canvas_.frame;
  if (!entry.pixels && entry.firstUsed != canvas_.frame) entry.pixels = premultipliedCopy(texture);
  if (SDL_Surface* copy = entry.pixels.get()) {
    pixels = {static_cast<const uint32_t*>(copy->pixels), copy->pitch / 4, copy->w, copy->h, true};
    return true;
  }
  // A texture drawn in one frame only (a look remade every frame) is read
  // in place.
  std::optional<BlitSource> inPlace = pixelsInPlace(texture);
  if (!inPlace) return false;
  pixels = *inPlace;
  return true;
}

// A software renderer's streaming texture is its surface: locked and
// unlocked at once, its pixels stay where they are.
SurfacePtr TextureCaches::premultipliedCopy(SDL_Texture* texture) {
  SurfacePtr copy = copyOfPixelsInPlace(texture);
  if (copy) premultiply(copy.get());
  return copy;
}

void TextureCaches::destroy(SDL_Texture* texture) {
  texturePixels_.erase(texture);
  SDL_DestroyTexture(texture);
}

void TextureCaches::sweep() {
  const uint64_t frame = canvas_.frame;
  if (frame % 60 != 0) return;
  std::erase_if(texts_, [&](auto& entry) {
    bool idle = entry.second.lastUsed + kTextIdleFrames < frame;
    if (idle) destroy(entry.second.texture);
    return idle;
  });
  std::erase_if(texturePixels_,
                [&](auto& entry) { return entry.second->lastUsed + kEffectIdleFrames < frame; });
  std::erase_if(effects_, [&](auto& entry) {
    bool idle = entry.second.lastUsed + kEffectIdleFrames < frame;
    if (idle) destroy(entry.second.texture);
    return idle;
  });
  if (frame > kPictureIdleFrames) canvas_.images->dropUnusedSince(frame - kPictureIdleFrames);
  if (frame > kPixelsIdleFrames) canvas_.images->dropPixelsUnusedSince(frame - kPixelsIdleFrames);
}

void TextureCaches::clear() {
  for (auto& [key, entry] : texts_) destroy(entry.texture);
  texts_.clear();
  for (auto& [object, entry] : effects_) destroy(entry.texture);
  effects_.clear();
  texturePixels_.clear();
}

}  // namespace engine
