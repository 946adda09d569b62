// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/sdl/image_cache.h"
#include "engine/sdl/sdl_values.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/transformed_blit.h"

namespace engine {

void Painter::setClip(const std::optional<SDL_Rect>& clip) {
  bool same = clip.has_value() == currentClip_.has_value() &&
              (!clip || SDL_RectEquals(&*clip, &*currentClip_));
  if (same) return;
  SDL_RenderSetClipRect(canvas_.renderer, clip ? &*clip : nullptr);
  currentClip_ = clip;
}

void Painter::paintPart(const std::vector<FrameItem>& items, const PixelRect& area,
                        const Part& part) {
  // The renderer's clip is unknown after a change of target: set it anew.
  SDL_Rect whole = toSdl(area);
  SDL_RenderSetClipRect(canvas_.renderer, &whole);
  currentClip_ = whole;
  pendingClear_.reset();
  if (part.cleared) pendingClear_ = whole;
  for (size_t i = part.first; i < std::min(part.last, items.size()); ++i) {
    const FrameItem& item = items[i];
    if (!item.bounds.intersects(area)) continue;
    PixelRect clip = item.clip ? item.clip->intersection(area) : area;
    if (clip.empty()) continue;
    setClip(toSdl(clip));
    drawItem(item);
  }
  setClip(whole);
  clearPending();
  if (part.bars) blackLetterbox();
}

void Painter::clearPending() {
  if (!pendingClear_) return;
  SDL_Renderer* renderer = canvas_.renderer;
  const std::optional<SDL_Rect> clip = currentClip_;
  SDL_RenderSetClipRect(renderer, &*pendingClear_);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &*pendingClear_);
  SDL_RenderSetClipRect(renderer, clip ? &*clip : nullptr);
  pendingClear_.reset();
}

// Only on the software frame, where a copy lands exactly on the whole
// pixels SDL's software renderer puts it at (it drops the fractions).
bool Painter::coversPending(const SDL_FRect& dst, int w, int h) const {
  if (!pendingClear_ || !canvas_.target || !currentClip_) return false;
  const SDL_Rect& area = *pendingClear_;
  const SDL_Rect& clip = *currentClip_;
  const SDL_Rect copy{int(dst.x), int(dst.y), w, h};
  auto contains = [&area](const SDL_Rect& r) {
    return r.x <= area.x && r.y <= area.y && r.x + r.w >= area.x + area.w &&
           r.y + r.h >= area.y + area.h;
  };
  return contains(copy) && contains(clip);
}

void Painter::drawItem(const FrameItem& item) {
  const DisplayObject& o = *item.object;
  // A picture decides for itself whether it covers the cleared area.
  const bool picture =
      o.kind() == Kind::Image || o.kind() == Kind::ImageRect || o.kind() == Kind::Sprite;
  if (!picture) clearPending();
  switch (o.kind()) {
    case Kind::Image:
    case Kind::ImageRect:
    case Kind::Sprite:
      drawPicture(item);
      break;
    case Kind::Text:
      drawText(static_cast<const Text&>(o), item);
      break;
    case Kind::Rect:
    case Kind::RoundedRect:
    case Kind::Circle:
      drawShape(item);
      break;
    case Kind::Line:
      drawLine(static_cast<const Line&>(o), item);
      break;
    case Kind::Group:
    case Kind::Container:
      break;
  }
}

void Painter::blackLetterbox() {
  SDL_Renderer* renderer = canvas_.renderer;
  const ContentArea& area = engine_.content();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  int left = int(std::lround(area.offsetX));
  int top = int(std::lround(area.offsetY));
  int right = int(std::lround(area.offsetX + area.width * area.scale));
  int bottom = int(std::lround(area.offsetY + area.height * area.scale));
  SDL_Rect bars[4] = {
      {0, 0, left, h}, {right, 0, w - right, h}, {0, 0, w, top}, {0, bottom, w, h - bottom}};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
}

void Painter::drawTexture(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                          const Affine& m, const Color& tint, double alpha, BlendMode blend,
                          bool opaque) {
  SDL_Renderer* renderer = canvas_.renderer;
  double a = std::clamp(alpha, 0.0, 1.0);
  double k = blend == BlendMode::Multiply ? a : 1;  // premultiplied for multiply
  // An opaque picture drawn fully opaque covers what is below: no blending.
  const bool cover = opaque && blend == BlendMode::Normal && toByte(a) == 255;
  SDL_SetTextureBlendMode(texture, cover ? SDL_BLENDMODE_NONE : sdlBlend(blend));
  SDL_SetTextureColorMod(texture, toByte(tint.r * k), toByte(tint.g * k), toByte(tint.b * k));
  SDL_SetTextureAlphaMod(texture, toByte(a));

  // m = rotation · (sx, sy) (a shear from skewed parents is ignored).
  double sx = std::hypot(m.a, m.b);
  if (sx < 1e-9) return;
  double sy = (m.a * m.d - m.b * m.c) / sx;
  if (std::fabs(sy) < 1e-9) return;
  bool axisAligned = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
  if (axisAligned) {
    // Plain or mirrored, no rotation.
    double xA = m.tx + m.a * box.x0, xB = m.tx + m.a * (box.x0 + box.w);
    double yA = m.ty + m.d * box.y0, yB = m.ty + m.d * (box.y0 + box.h);
    SDL_FRect dst{float(std::min(xA, xB)), float(std::min(yA, yB)), float(std::fabs(xB - xA)),
                  float(std::fabs(yB - yA))};
    int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
    int sourceW = 0, sourceH = 0;
    if (source) {
      sourceW = source->w, sourceH = source->h;
    } else {
      SDL_QueryTexture(texture, nullptr, nullptr, &sourceW, &sourceH);
    }
    // Within a pixel of its own size a picture is copied pixel for pixel,
    // centred where it would be: sharper, and the fast path everywhere.
    if (std::fabs(dst.w - float(sourceW)) <= 1 && std::fabs(dst.h - float(sourceH)) <= 1) {
      dst.x += (dst.w - float(sourceW)) / 2, dst.y += (dst.h - float(sourceH)) / 2;
      dst.w = float(sourceW), dst.h = float(sourceH);
    }
    const bool scaled = dst.w != float(sourceW) || dst.h != float(sourceH);
    if (cover && !scaled && flip == 0 && coversPending(dst, sourceW, sourceH)) {
      pendingClear_.reset();  // the copy writes every pixel of the area
    }
    clearPending();
    if ((scaled || flip != 0) && blendOntoTarget(texture, source, box, m, tint, a, blend)) return;
    const BlitModulation modulation{toByte(tint.r * k), toByte(tint.g * k), toByte(tint.b * k),
                                    toByte(a)};
    if (!scaled && flip == 0 && !cover &&
        copyModulated(texture, source, dst, modulation, blend, opaque)) {
      return;
    }
    if (flip == 0 && scaled && clippedCopiesInexact()) {
      // The software renderer samples a clipped, scaled copy from a shifted
      // start, so a frame drawn in pieces would not match one drawn whole;
      // its turned path scales first and clips after. Turned half a turn
      // and mirrored both ways, the picture comes out upright.
      SDL_RenderCopyExF(renderer, texture, source, &dst, 180, nullptr,
                        SDL_RendererFlip(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
    } else if (flip == 0) {
      SDL_RenderCopyF(renderer, texture, source, &dst);
    } else {
      SDL_RenderCopyExF(renderer, texture, source, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
    return;
  }
  clearPending();
  if (blendOntoTarget(texture, source, box, m, tint, a, blend)) return;
  double yA = sy * box.y0, yB = sy * (box.y0 + box.h);
  double minX = sx * box.x0, minY = std::min(yA, yB);
  SDL_FRect dst{float(m.tx + minX), float(m.ty + minY), float(sx * box.w),
                float(std::fabs(sy) * box.h)};
  SDL_FPoint centre{float(-minX), float(-minY)};
  double degrees = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  SDL_RenderCopyExF(renderer, texture, source, &dst, degrees, &centre,
                    sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

bool Painter::blendOntoTarget(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                              const Affine& m, const Color& tint, double alpha, BlendMode blend) {
  SDL_Surface* target = canvas_.target.get();
  if (!target || blend != BlendMode::Normal) return false;
  BlitSource from;
  if (!caches_.readPixels(texture, from)) return false;
  SDL_Rect part = source ? *source : SDL_Rect{0, 0, from.width, from.height};
  SDL_Rect all{0, 0, from.width, from.height};
  if (!SDL_IntersectRect(&part, &all, &part)) return true;  // nothing of it to draw
  SDL_RenderFlush(canvas_.renderer);                        // what was asked before lands first
  from.pixels += ptrdiff_t(part.y) * from.pitchPixels + part.x;
  from.width = part.w, from.height = part.h;
  // Source pixels to local units (the box), then on to the window.
  const double kx = box.w / part.w, ky = box.h / part.h;
  const Affine toTarget = Affine{kx, 0, 0, ky, box.x0, box.y0}.then(m);
  BlitModulation modulation{toByte(tint.r), toByte(tint.g), toByte(tint.b), toByte(alpha)};
  SDL_Rect clip = currentClip_.value_or(SDL_Rect{0, 0, target->w, target->h});
  blendTransformed(
      target, clip, from, toTarget, modulation,
      canvas_.scaleMode() == SDL_ScaleModeNearest ? BlitSampling::Nearest : BlitSampling::Bilinear);
  return true;
}

bool Painter::copyModulated(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& dst,
                            const BlitModulation& modulation, BlendMode blend, bool opaque) {
  SDL_Surface* target = canvas_.target.get();
  const bool plain =
      modulation.r == 255 && modulation.g == 255 && modulation.b == 255 && modulation.a == 255;
  // Without a tint SDL's own normal blend of a plain copy is faster than ours.
  if (!target || blend == BlendMode::Add || (blend == BlendMode::Normal && plain)) return false;
  std::optional<BlitSource> pixels = pixelsInPlace(texture);
  if (!pixels) return false;
  SDL_Rect part = source ? *source : SDL_Rect{0, 0, pixels->width, pixels->height};
  SDL_Rect all{0, 0, pixels->width, pixels->height};
  if (!SDL_IntersectRect(&part, &all, &part)) return true;
  SDL_RenderFlush(canvas_.renderer);
  BlitSource from = *pixels;
  from.pixels += ptrdiff_t(part.y) * from.pitchPixels + part.x;
  from.width = part.w, from.height = part.h;
  from.opaque = opaque;
  // Where SDL's software renderer puts a copy: the corner cut to whole pixels.
  SDL_Rect clip = currentClip_.value_or(SDL_Rect{0, 0, target->w, target->h});
  blendModulatedCopy(target, clip, from, int(dst.x), int(dst.y), modulation,
                     blend == BlendMode::Multiply);
  return true;
}

void Painter::drawPicture(const FrameItem& item) {
  const DisplayObject& o = *item.object;
  ImageCache& images = *canvas_.images;
  const uint64_t frame = canvas_.frame;
  const bool isSprite = o.kind() == Kind::Sprite;
  const std::string& file =
      isSprite ? static_cast<const Sprite&>(o).sheet().file : static_cast<const Image&>(o).file();
  Picture* picture = images.get(file, frame);
  if (!picture) return;

  SDL_Rect source{0, 0, picture->pixelWidth, picture->pixelHeight};
  if (isSprite) {
    const auto& sprite = static_cast<const Sprite&>(o);
    const SpriteSheet& sheet = sprite.sheet();
    int index = sprite.sheetFrame();
    if (index < 1 || size_t(index) > sheet.frames.size()) return;
    const SpriteFrame& f = sheet.frames[size_t(index) - 1];
    // Frames are in the plain sheet's units; the file may hold more pixels.
    double across = sheet.sheetContentWidth > 0 ? sheet.sheetContentWidth : picture->contentWidth;
    double down = sheet.sheetContentHeight > 0 ? sheet.sheetContentHeight : picture->contentHeight;
    double kx = picture->pixelWidth / across, ky = picture->pixelHeight / down;
    source = {int(std::lround(f.x * kx)), int(std::lround(f.y * ky)),
              int(std::lround(f.width * kx)), int(std::lround(f.height * ky))};
  }
  Box box = anchoredBox(o, o.width(), o.height());
  double alpha = item.alpha * o.fill.a;
  const bool multiply = o.blendMode == BlendMode::Multiply;

  if (o.mask || hasHue(o) || hasBlur(o)) {
    EffectKey key;
    key.source = file;
    key.sourceRect = source;
    key.hue = hasHue(o) ? roundToHalf(o.fillEffect.angle) : 0;
    key.blurPixels = hasBlur(o) && box.w > 0 ? o.fillEffect.blurSize * source.w / box.w : 0;
    key.mask = o.mask;
    key.boxX0 = box.x0, key.boxY0 = box.y0, key.boxW = box.w, key.boxH = box.h;
    key.premultiplied = multiply;
    SDL_Texture* texture = caches_.effect(o, key, [&]() -> SurfacePtr {
      SDL_Surface* pixels = images.surface(file, frame);
      return pixels ? cropArgb(pixels, source) : nullptr;
    });
    if (texture) drawTexture(texture, nullptr, box, item.toWindow, o.fill, alpha, o.blendMode);
    return;
  }
  SDL_Texture* texture = multiply ? images.premultiplied(file, *picture) : picture->texture;
  if (!texture) return;
  drawTexture(texture, isSprite ? &source : nullptr, box, item.toWindow, o.fill, alpha, o.blendMode,
              picture->opaque);
}

void Painter::drawText(const Text& t, const FrameItem& item) {
  const double scale = engine_.content().scale;
  const bool multiply = t.blendMode == BlendMode::Multiply;
  const bool filtered = t.mask || hasBlur(t);
  TextTexture* rendered = caches_.text(t, textTakesPremultiplied(t), scale);
  if (!rendered) return;
  // Anchored on the rendered size, so the anchor point stays exact.
  double w = rendered->width / rendered->pixelsPerUnit;
  double h = rendered->height / rendered->pixelsPerUnit;
  Box box = anchoredBox(t, w, h);
  // The text is white, so rotating the fill's hue is the same as the picture's.
  Color tint = hasHue(t) ? hueRotate(t.fill, roundToHalf(t.fillEffect.angle)) : t.fill;
  double alpha = item.alpha * t.fill.a;
  SDL_Texture* texture = rendered->texture;
  if (filtered) {
    EffectKey key;
    key.source = "text:" + t.font() + ":" + std::to_string(t.fontSize()) + ":" +
                 std::to_string(t.wrapWidth()) + ":" + std::to_string(int(t.align())) + ":" +
                 t.text();
    key.sourceRect = {0, 0, rendered->width, rendered->height};
    key.blurPixels = hasBlur(t) ? t.fillEffect.blurSize * rendered->pixelsPerUnit : 0;
    // A blurred text (a halo) spreads beyond its letters' box: it is blurred
    // on a margin of clear pixels and drawn over the grown box, so that the
    // halo fades out whole instead of stopping at a hard edge.
    const int margin = int(std::ceil(blurReach(key.blurPixels)));
    const double grow = margin / rendered->pixelsPerUnit;
    box = {box.x0 - grow, box.y0 - grow, box.w + 2 * grow, box.h + 2 * grow};
    key.mask = t.mask;
    key.boxX0 = box.x0, key.boxY0 = box.y0, key.boxW = box.w, key.boxH = box.h;
    key.premultiplied = multiply;
    texture = caches_.effect(t, key, [&]() {
      auto pixels =
          canvas_.text->render(t.text(), t.font(), t.fontSize(), t.wrapWidth(), t.align(), scale)
              .surface;
      return margin > 0 && pixels ? paddedArgb(pixels.get(), margin) : std::move(pixels);
    });
    if (!texture) return;
  }
  drawTexture(texture, nullptr, box, item.toWindow, tint, alpha, t.blendMode);
}

}  // namespace engine
