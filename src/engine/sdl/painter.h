// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints a described frame with SDL's renderer: one damaged rectangle at a
// time, every item that touches it under its clip, the area cleared to black
// first (unless an opaque picture covers all of it) and the bars around the
// content area black. On the software frame, turned or scaled pictures,
// tinted copies and translucent rectangles go through our own blending
// (transformed_blit), which is faster and exact under any clip.
#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_description.h"
#include "engine/sdl/canvas.h"
#include "engine/sdl/texture_caches.h"

namespace engine {

class Painter {
 public:
  Painter(const Engine& engine, Canvas& canvas, TextureCaches& caches)
      : engine_(engine), canvas_(canvas), caches_(caches) {}

  void paint(const std::vector<FrameItem>& items, const PixelRect& area) {
    paintPart(items, area, {0, items.size(), true, true});
  }
  // Which items of a frame to paint into an area, and around them.
  struct Part {
    size_t first = 0, last = 0;  // items [first, last)
    bool cleared = true;         // the area starts black; else it holds the items before
    bool bars = true;            // the letterbox is painted over it last
  };
  void paintPart(const std::vector<FrameItem>& items, const PixelRect& area, const Part& part);
  // After the last rectangle: the renderer's clip is lifted.
  void finish() { setClip(std::nullopt); }

 private:
  void setClip(const std::optional<SDL_Rect>& clip);
  void drawItem(const FrameItem& item);
  // The changed area is cleared to black before anything is drawn into it,
  // unless the first thing drawn is an opaque picture covering all of it.
  void clearPending();
  bool coversPending(const SDL_FRect& dst, int w, int h) const;
  void blackLetterbox();
  bool clippedCopiesInexact() const { return canvas_.softwareRenderer; }

  // ---- Pictures and texts (painter.cpp)
  void drawPicture(const FrameItem& item);
  void drawText(const Text& t, const FrameItem& item);
  void drawTexture(SDL_Texture* texture, const SDL_Rect* source, const Box& box, const Affine& m,
                   const Color& tint, double alpha, BlendMode blend, bool opaque = false);
  // Turned, scaled or mirrored pictures drawn straight into the software
  // frame, exact under any clip; false where SDL draws them instead.
  bool blendOntoTarget(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                       const Affine& m, const Color& tint, double alpha, BlendMode blend);
  // A tinted, fading or multiplied upright copy at its own size, drawn as
  // SDL would but faster; false where SDL draws.
  bool copyModulated(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& dst,
                     const BlitModulation& modulation, BlendMode blend, bool opaque);

  // ---- Shapes and lines (shape_painter.cpp)
  void drawShape(const FrameItem& item);
  void drawLine(const Line& l, const FrameItem& item);
  // An upright rectangle filled or blended straight into the software
  // frame; false where SDL fills it instead.
  bool blendFillOntoTarget(const Box& box, const Affine& m, SDL_Color colour, BlendMode blend);
  void fillPolygon(const std::vector<std::pair<double, double>>& outline, const Affine& m,
                   SDL_Color color, BlendMode blend);
  void fillRing(const std::vector<std::pair<double, double>>& outer,
                const std::vector<std::pair<double, double>>& inner, const Affine& m,
                SDL_Color color, BlendMode blend);
  void drawTriangles(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                     BlendMode blend);

  const Engine& engine_;
  Canvas& canvas_;
  TextureCaches& caches_;
  std::optional<SDL_Rect> currentClip_;
  std::optional<SDL_Rect> pendingClear_;
};

}  // namespace engine
