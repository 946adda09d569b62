// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<std::string> splitOn(const std::string& text, char separator, bool keepEmpty) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    if (keepEmpty || !part.empty()) parts.push_back(std::move(part));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

int fontPixels(double size) {
  return std::max(1, int(std::lround(size)));
}

int lineWidthPixels(TTF_Font* font, const std::string& line) {
  int w = 0, h = 0;
  if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

std::vector<std::string> breakLines(const std::string& text, double wrapWidth,
                                    const std::function<double(const std::string&)>& widthOf) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : splitOn(text, '\n', true)) {
    if (wrapWidth <= 0) {
      lines.push_back(paragraph);
      continue;
    }
    std::string current;
    for (const std::string& word : splitOn(paragraph, ' ', false)) {
      std::string candidate = current.empty() ? word : current + " " + word;
      if (current.empty() || widthOf(candidate) <= wrapWidth) {
        current = std::move(candidate);
      } else {
        lines.push_back(std::move(current));
        current = word;
      }
    }
    lines.push_back(std::move(current));
  }
  return lines;
}

TextRenderer::Metrics TextRenderer::contentFont(const std::string& face, double fontSize) {
  std::string file = faces_.fileFor(face);
  if (file.empty() || fontSize <= 0) return {};
  int pixels = fontPixels(fontSize);
  return {fonts_.get(file, pixels), fontSize / pixels};
}

std::vector<std::string> TextRenderer::lines(const Metrics& metrics, const std::string& text,
                                             double wrapWidth) {
  return breakLines(text, wrapWidth, [&](const std::string& line) {
    return lineWidthPixels(metrics.font, line) * metrics.unitsPerPixel;
  });
}

TextSize TextRenderer::measure(const std::string& text, const std::string& face, double fontSize,
                               double wrapWidth) {
  Metrics metrics = contentFont(face, fontSize);
  if (!metrics.font) {
    // Without a font the layout still needs a plausible size.
    return {0.5 * fontSize * double(text.size()), 1.2 * fontSize};
  }
  std::vector<std::string> all = lines(metrics, text, wrapWidth);
  double widest = 0;
  for (const auto& line : all) {
    widest = std::max(widest, lineWidthPixels(metrics.font, line) * metrics.unitsPerPixel);
  }
  double lineHeight = TTF_FontLineSkip(metrics.font) * metrics.unitsPerPixel;
  return {wrapWidth > 0 ? wrapWidth : widest, lineHeight * double(all.size())};
}

TextRenderer::Rendered TextRenderer::render(const std::string& text, const std::string& face,
                                            double fontSize, double wrapWidth, TextAlign align,
                                            double pixelScale) {
  Metrics metrics = contentFont(face, fontSize);
  std::string file = faces_.fileFor(face);
  if (!metrics.font || text.empty()) return {};
  int pixels = fontPixels(fontSize * pixelScale);
  TTF_Font* font = fonts_.get(file, pixels);
  if (!font) return {};
  const double perUnit = pixels / fontSize;

  std::vector<SurfacePtr> rendered;
  int widest = 0;
  for (const auto& line : lines(metrics, text, wrapWidth)) {
    SDL_Surface* s =
        line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), {255, 255, 255, 255});
    if (s) widest = std::max(widest, s->w);
    rendered.emplace_back(s);
  }
  int width = wrapWidth > 0 ? int(std::ceil(wrapWidth * perUnit)) : widest;
  if (width <= 0) return {};
  int lineSkip = TTF_FontLineSkip(font);
  SurfacePtr out = newArgbSurface(width, lineSkip * int(rendered.size()));
  if (!out) return {};
  // White with no coverage, so blending the glyphs in keeps their edges white.
  SDL_FillRect(out.get(), nullptr, 0x00ffffffu);
  for (size_t i = 0; i < rendered.size(); ++i) {
    SDL_Surface* line = rendered[i].get();
    if (!line) continue;
    int x = 0;
    if (align == TextAlign::Center) x = (width - line->w) / 2;
    if (align == TextAlign::Right) x = width - line->w;
    SDL_Rect at{x, int(i) * lineSkip, line->w, line->h};
    SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(line, nullptr, out.get(), &at);
  }
  return {std::move(out), perUnit};
}

}  // namespace engine
