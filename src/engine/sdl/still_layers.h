// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layers under a moving one, kept composed. Everything a frame draws
// before its first group marked `stillBelow` is painted into a picture of its
// own, again only where it changed; each damaged rectangle of the frame then
// starts as a copy of that picture and only what is drawn from the marked
// group on is painted over it. Falling flowers over a still background cost
// a copy and the flowers, not every translucent layer under them blended
// again. The pixels are those of a frame painted whole.
#include <SDL.h>

#include <vector>

#include "engine/damage_tracker.h"
#include "engine/frame_description.h"
#include "engine/sdl/canvas.h"
#include "engine/sdl/painter.h"

namespace engine {

class StillLayers {
 public:
  StillLayers(Canvas& canvas, Painter& painter) : canvas_(canvas), painter_(painter) {}

  // Handed to describeFrame: where the still part ends and its own damage.
  StillPart& part() { return part_; }
  // After the frame is described: takes in the still part's damage (every
  // frame, so that its description stays current) and says whether the kept
  // picture paints this frame. It does only when `usable` (a software frame
  // whose pixels are kept) and the frame has a marked group; then `rects`
  // gains the still part's changed rectangles that it does not cover yet.
  bool prepare(const PixelRect& screen, bool usable, std::vector<PixelRect>& rects);
  // Paints `rects` of the described frame into the software frame.
  void paint(const std::vector<FrameItem>& items, const std::vector<PixelRect>& rects);
  // The next frame composes the still part whole again.
  void invalidate() { valid_ = false; }

  uint64_t composedPixels() const { return composedPixels_; }

 private:
  bool fitPicture();

  Canvas& canvas_;
  Painter& painter_;
  DamageTracker damage_;
  StillPart part_{&damage_};
  SurfacePtr picture_;
  bool valid_ = false;
  std::vector<PixelRect> changed_;  // the still part's, this frame
  uint64_t composedPixels_ = 0;     // painted into the picture so far
};

}  // namespace engine
