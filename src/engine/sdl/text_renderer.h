// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts set in TTF fonts: line breaking, measuring in content units, and
// rendering white (the fill colour tints it when drawn) at a pixel size.
#include <functional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/sdl/font_faces.h"
#include "engine/sdl/surface_effects.h"

namespace engine {

// Lines of a text: "\n" always breaks; with a wrap width above 0, words
// (separated by spaces) move to the next line when the line would grow wider
// than it. A word wider than the wrap width stays whole on its own line.
std::vector<std::string> breakLines(const std::string& text, double wrapWidth,
                                    const std::function<double(const std::string&)>& widthOf);

class TextRenderer {
 public:
  explicit TextRenderer(FontFaces faces) : faces_(std::move(faces)) {}

  // Size in content units: the widest line (or the wrap width when wrapping)
  // by the number of lines times the font's line height.
  TextSize measure(const std::string& text, const std::string& face, double fontSize,
                   double wrapWidth);

  struct Rendered {
    SurfacePtr surface;        // white on transparent; nullptr when nothing to draw
    double pixelsPerUnit = 1;  // surface pixels per content unit
  };
  // Renders at fontSize × pixelScale pixels, lines broken as measure() breaks
  // them so the picture matches the measured layout.
  Rendered render(const std::string& text, const std::string& face, double fontSize,
                  double wrapWidth, TextAlign align, double pixelScale);

  std::string fontFileFor(const std::string& face) const { return faces_.fileFor(face); }

 private:
  struct Metrics {
    TTF_Font* font = nullptr;
    double unitsPerPixel = 1;  // content units per font pixel
  };
  Metrics contentFont(const std::string& face, double fontSize);
  std::vector<std::string> lines(const Metrics& metrics, const std::string& text, double wrapWidth);

  FontFaces faces_;
  FontCache fonts_;
};

}  // namespace engine
