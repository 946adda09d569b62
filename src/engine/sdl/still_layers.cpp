// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/still_layers.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Both are ARGB8888 surfaces of one size.
void copyPixels(const SDL_Surface* from, SDL_Surface* to, const PixelRect& r) {
  const PixelRect all{0, 0, std::min(from->w, to->w), std::min(from->h, to->h)};
  const PixelRect area = r.intersection(all);
  if (area.empty()) return;
  const size_t rowBytes = size_t(area.x1 - area.x0) * 4;
  for (int y = area.y0; y < area.y1; ++y) {
    std::memcpy(
        static_cast<uint8_t*>(to->pixels) + ptrdiff_t(y) * to->pitch + area.x0 * 4,
        static_cast<const uint8_t*>(from->pixels) + ptrdiff_t(y) * from->pitch + area.x0 * 4,
        rowBytes);
  }
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
         outer.y1 >= inner.y1;
}

}  // namespace

bool StillLayers::fitPicture() {
  const SDL_Surface* target = canvas_.target.get();
  if (picture_ && picture_->w == target->w && picture_->h == target->h) return true;
  picture_ = newArgbSurface(target->w, target->h);
  valid_ = false;
  return picture_ != nullptr;
}

bool StillLayers::prepare(const PixelRect& screen, bool usable, std::vector<PixelRect>& rects) {
  changed_ = damage_.finishFrame(screen);
  if (!usable || !part_.found || !canvas_.target) {
    // A screen without a still part lets the picture go; one comes back whole.
    picture_.reset();
    valid_ = false;
    return false;
  }
  if (!fitPicture()) return false;
  if (!valid_) changed_ = {screen};
  valid_ = true;
  for (const PixelRect& c : changed_) {
    const bool covered = std::any_of(rects.begin(), rects.end(),
                                     [&c](const PixelRect& r) { return contains(r, c); });
    if (!covered) rects.push_back(c);
  }
  return true;
}

void StillLayers::paint(const std::vector<FrameItem>& items, const std::vector<PixelRect>& rects) {
  SDL_Surface* frame = canvas_.target.get();
  const size_t split = std::min(part_.items, items.size());
  // The still part where it changed, composed in the frame and kept.
  for (const PixelRect& c : changed_) {
    painter_.paintPart(items, c, {0, split, true, false});
    composedPixels_ += uint64_t(c.area());
  }
  SDL_RenderFlush(canvas_.renderer);
  for (const PixelRect& c : changed_) copyPixels(frame, picture_.get(), c);
  // Every damaged rectangle: the kept still part, then the rest over it.
  for (const PixelRect& r : rects) {
    SDL_RenderFlush(canvas_.renderer);  // what was asked before lands first
    copyPixels(picture_.get(), frame, r);
    painter_.paintPart(items, r, {split, items.size(), false, true});
  }
}

}  // namespace engine
