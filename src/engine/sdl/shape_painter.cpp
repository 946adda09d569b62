// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangles, rounded rectangles, circles and lines: outlines turned into
// triangles for SDL, or upright rectangles blended straight into the
// software frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/sdl/painter.h"
#include "engine/sdl/sdl_values.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/transformed_blit.h"

namespace engine {

namespace {

// The outline of a box with rounded corners, clockwise from the top-left
// corner; `segments` steps per corner (0: sharp corners).
std::vector<std::pair<double, double>> roundedOutline(const Box& box, double radius, int segments) {
  radius = std::clamp(radius, 0.0, std::min(box.w, box.h) / 2);
  const double x1 = box.x0 + box.w, y1 = box.y0 + box.h;
  const double centres[4][2] = {{box.x0 + radius, box.y0 + radius},
                                {x1 - radius, box.y0 + radius},
                                {x1 - radius, y1 - radius},
                                {box.x0 + radius, y1 - radius}};
  std::vector<std::pair<double, double>> points;
  for (int corner = 0; corner < 4; ++corner) {
    double start = std::numbers::pi * (1 + 0.5 * corner);
    for (int i = 0; i <= segments; ++i) {
      double angle = start + (segments ? 0.5 * std::numbers::pi * i / segments : 0);
      points.emplace_back(centres[corner][0] + radius * std::cos(angle),
                          centres[corner][1] + radius * std::sin(angle));
    }
  }
  return points;
}

Box grown(const Box& box, double by) {
  return {box.x0 - by, box.y0 - by, std::max(0.0, box.w + 2 * by), std::max(0.0, box.h + 2 * by)};
}

}  // namespace

void Painter::drawTriangles(const std::vector<SDL_Vertex>& vertices,
                            const std::vector<int>& indices, BlendMode blend) {
  SDL_Renderer* renderer = canvas_.renderer;
  SDL_SetRenderDrawBlendMode(renderer, sdlBlend(blend));
  if (blend == BlendMode::Normal) {
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(),
                       int(indices.size()));
    return;
  }
  // The software renderer fills two triangles that form an upright rectangle
  // as one rectangle with plain blending; one triangle at a time keeps the mode.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), &indices[i], 3);
  }
}

void Painter::fillPolygon(const std::vector<std::pair<double, double>>& outline, const Affine& m,
                          SDL_Color color, BlendMode blend) {
  // A fan from the first point: the outlines here are all convex.
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(outline.size());
  for (const auto& [x, y] : outline) {
    auto [px, py] = m.apply(x, y);
    vertices.push_back({{float(px), float(py)}, color, {0, 0}});
  }
  std::vector<int> indices;
  for (int i = 1; i + 1 < int(vertices.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  drawTriangles(vertices, indices, blend);
}

void Painter::fillRing(const std::vector<std::pair<double, double>>& outer,
                       const std::vector<std::pair<double, double>>& inner, const Affine& m,
                       SDL_Color color, BlendMode blend) {
  std::vector<SDL_Vertex> vertices;
  for (const auto* outline : {&outer, &inner}) {
    for (const auto& [x, y] : *outline) {
      auto [px, py] = m.apply(x, y);
      vertices.push_back({{float(px), float(py)}, color, {0, 0}});
    }
  }
  const int n = int(outer.size());
  std::vector<int> indices;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    indices.insert(indices.end(), {i, j, n + i, j, n + j, n + i});
  }
  drawTriangles(vertices, indices, blend);
}

// A translucent upright rectangle (a veil, the touch shield) on the software
// frame: the rectangle SDL's software renderer would fill (it drops the
// fractions of position and size), blended in one pass instead of through
// its generic per-pixel blend.
bool Painter::blendFillOntoTarget(const Box& box, const Affine& m, SDL_Color colour,
                                  BlendMode blend) {
  SDL_Surface* target = canvas_.target.get();
  if (!target || blend != BlendMode::Normal) return false;
  if (std::fabs(m.b) > 1e-9 || std::fabs(m.c) > 1e-9) return false;
  auto [xA, yA] = m.apply(box.x0, box.y0);
  auto [xB, yB] = m.apply(box.x0 + box.w, box.y0 + box.h);
  const float x = float(std::min(xA, xB)), y = float(std::min(yA, yB));
  const float w = float(std::fabs(xB - xA)), h = float(std::fabs(yB - yA));
  const SDL_Rect rect{int(x), int(y), std::max(int(w), 1), std::max(int(h), 1)};
  SDL_RenderFlush(canvas_.renderer);  // what was asked before lands first
  const SDL_Rect clip = currentClip_.value_or(SDL_Rect{0, 0, target->w, target->h});
  if (colour.a == 255) {
    const SDL_Rect whole{0, 0, target->w, target->h};
    // Opaque: the rectangle's pixels are simply replaced (the black that
    // ends the intro covers the whole window).
    SDL_Rect inside;
    if (SDL_IntersectRect(&clip, &rect, &inside) && SDL_IntersectRect(&inside, &whole, &inside)) {
      const Uint32 pixel = SDL_MapRGBA(target->format, colour.r, colour.g, colour.b, colour.a);
      for (int y = inside.y; y < inside.y + inside.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(target->pixels) +
                                              ptrdiff_t(y) * target->pitch);
        std::fill_n(row + inside.x, inside.w, pixel);
      }
    }
    return true;
  }
  blendFill(target, clip, rect, colour);
  return true;
}

void Painter::drawShape(const FrameItem& item) {
  const DisplayObject& o = *item.object;
  Box box = anchoredBox(o, o.width(), o.height());
  double radius = 0;
  if (o.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(o).cornerRadius;
  if (o.kind() == Kind::Circle) radius = static_cast<const Circle&>(o).radius;
  const Affine& m = item.toWindow;
  const double unitPixels = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  const double stroke = std::max(o.strokeWidth, 0.0);
  const double outerRadius = radius + stroke / 2;
  int segments =
      outerRadius > 0 ? std::clamp(int(std::ceil(outerRadius * unitPixels / 3)), 2, 32) : 0;
  if (o.mask || hasBlur(o)) canvas_.reportOnce("shapes are drawn without their mask or blur");

  Color fill = hasHue(o) ? hueRotate(o.fill, roundToHalf(o.fillEffect.angle)) : o.fill;
  if (fill.a * item.alpha > 0) {
    const SDL_Color colour = vertexColor(fill, item.alpha, o.blendMode);
    if (radius > 0 || !blendFillOntoTarget(box, m, colour, o.blendMode)) {
      fillPolygon(roundedOutline(box, radius, segments), m, colour, o.blendMode);
    }
  }
  if (stroke > 0 && o.strokeColor.a * item.alpha > 0) {
    Box outerBox = grown(box, stroke / 2), innerBox = grown(box, -stroke / 2);
    fillRing(roundedOutline(outerBox, outerRadius, segments),
             roundedOutline(innerBox, std::max(0.0, radius - stroke / 2), segments), m,
             vertexColor(o.strokeColor, item.alpha, o.blendMode), o.blendMode);
  }
}

void Painter::drawLine(const Line& l, const FrameItem& item) {
  const auto& points = l.points();
  if (points.size() < 2 || l.strokeColor.a * item.alpha <= 0) return;
  const double half = (l.strokeWidth > 0 ? l.strokeWidth : 1) / 2;
  SDL_Color color = vertexColor(l.strokeColor, item.alpha, l.blendMode);
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    auto [x1, y1] = points[i];
    auto [x2, y2] = points[i + 1];
    double len = std::hypot(x2 - x1, y2 - y1);
    if (len <= 0) continue;
    // Square caps of half the width cover the joins between segments.
    double ux = (x2 - x1) / len * half, uy = (y2 - y1) / len * half;
    const double corners[4][2] = {{x1 - ux - uy, y1 - uy + ux},
                                  {x2 + ux - uy, y2 + uy + ux},
                                  {x2 + ux + uy, y2 + uy - ux},
                                  {x1 - ux + uy, y1 - uy - ux}};
    int base = int(vertices.size());
    for (const auto& c : corners) {
      auto [px, py] = item.toWindow.apply(c[0], c[1]);
      vertices.push_back({{float(px), float(py)}, color, {0, 0}});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (!vertices.empty()) drawTriangles(vertices, indices, l.blendMode);
}

}  // namespace engine
