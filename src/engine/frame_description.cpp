// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frame_description.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

Box anchoredBox(const DisplayObject& o, double w, double h) {
  return {-o.anchorX * w, -o.anchorY * h, w, h};
}

namespace {

struct State {
  Affine toWindow;
  double alpha = 1;
  std::optional<PixelRect> clip;
};

// The window pixels a box may touch under a transform, with a pixel to spare
// for smoothing at the edges.
PixelRect boxPixels(const Box& box, const Affine& m, double grow) {
  const double x0 = box.x0 - grow, y0 = box.y0 - grow;
  const double x1 = box.x0 + box.w + grow, y1 = box.y0 + box.h + grow;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
    auto [px, py] = m.apply(x, y);
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  constexpr double kLimit = 1e8;  // far off screen is off screen
  minX = std::clamp(minX, -kLimit, kLimit), maxX = std::clamp(maxX, -kLimit, kLimit);
  minY = std::clamp(minY, -kLimit, kLimit), maxY = std::clamp(maxY, -kLimit, kLimit);
  return {int(std::floor(minX)) - 1, int(std::floor(minY)) - 1, int(std::ceil(maxX)) + 1,
          int(std::ceil(maxY)) + 1};
}

void addBox(LookDigest& d, const Box& box) {
  d.add(box.x0).add(box.y0).add(box.w).add(box.h);
}

// What every kind's pixels depend on: placement, opacity, clip, blending,
// colour, mask and filter.
void addCommonLook(LookDigest& d, const DisplayObject& o, const Affine& m, double alpha,
                   const std::optional<PixelRect>& clip) {
  d.add(int(o.kind())).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty).add(alpha);
  d.add(int(o.blendMode)).add(o.fill.r).add(o.fill.g).add(o.fill.b).add(o.fill.a);
  if (clip) {
    d.add(clip->x0).add(clip->y0).add(clip->x1 - clip->x0).add(clip->y1 - clip->y0);
  } else {
    d.add(-1);
  }
  if (o.mask) {
    d.add(o.mask->file).add(o.mask->x).add(o.mask->y).add(o.mask->xScale).add(o.mask->yScale);
  } else {
    d.add(0);
  }
  d.add(int(o.fillEffect.type)).add(o.fillEffect.angle).add(o.fillEffect.blurSize);
}

// The walk over the tree, one frame long.
class Describer {
 public:
  Describer(LookMaker& looks, DamageTracker& damage, std::vector<FrameItem>& items,
            StillPart* still)
      : looks_(looks), damage_(damage), items_(items), still_(still) {}

  void collect(const DisplayObject& o, const State& parent, PixelRect& drawnBounds);

 private:
  void collectChildren(const Group& g, const State& state, PixelRect& drawnBounds);
  static std::optional<PixelRect> containerClip(const Container& c, const State& state);
  void describe(const DisplayObject& o, const State& state, PixelRect& drawnBounds);
  PixelRect pictureBounds(const DisplayObject& o, const Affine& m, LookDigest& look);
  PixelRect textBounds(const Text& t, const Affine& m, LookDigest& look);
  static PixelRect shapeBounds(const DisplayObject& o, const Affine& m, LookDigest& look);
  static PixelRect lineBounds(const Line& l, const Affine& m, LookDigest& look);

  // Whether what is described now still belongs to the still part.
  bool inStillPart() const { return still_ && !still_->found; }
  void reportStillGroup(const Group& g, size_t firstItem,
                        std::vector<const DisplayObject*> children);

  LookMaker& looks_;
  DamageTracker& damage_;
  std::vector<FrameItem>& items_;
  StillPart* still_;
};

void Describer::collect(const DisplayObject& o, const State& parent, PixelRect& drawnBounds) {
  // The still part ends at a marked group even while it is hidden, so that
  // showing it moves nothing between the parts.
  const bool group = o.kind() == Kind::Group || o.kind() == Kind::Container;
  if (group && inStillPart() && static_cast<const Group&>(o).stillBelow) {
    still_->found = true;
    still_->items = items_.size();
  }
  if (!o.isVisible || o.alpha <= 0) return;
  State state;
  state.toWindow = o.localTransform().then(parent.toWindow);
  state.alpha = parent.alpha * std::min(o.alpha, 1.0);
  state.clip = parent.clip;
  switch (o.kind()) {
    case Kind::Group:
      collectChildren(static_cast<const Group&>(o), state, drawnBounds);
      return;
    case Kind::Container: {
      auto clip = containerClip(static_cast<const Container&>(o), state);
      if (!clip) return;
      state.clip = clip;
      collectChildren(static_cast<const Group&>(o), state, drawnBounds);
      return;
    }
    default:
      describe(o, state, drawnBounds);
      return;
  }
}

void Describer::collectChildren(const Group& g, const State& state, PixelRect& drawnBounds) {
  PixelRect mine;
  std::vector<const DisplayObject*> order, stillOrder;
  order.reserve(g.numChildren());
  const bool still = inStillPart();
  const size_t firstItem = items_.size();
  for (const ObjectPtr& child : g.children()) {
    order.push_back(child.get());
    if (inStillPart()) stillOrder.push_back(child.get());
    collect(*child, state, mine);
  }
  damage_.group(g, mine, std::move(order));
  if (still) reportStillGroup(g, firstItem, std::move(stillOrder));
  drawnBounds = drawnBounds.united(mine);
}

// A group the still part began in is told with the children it drew there
// and the pixels of its items there, so that their order is watched too.
void Describer::reportStillGroup(const Group& g, size_t firstItem,
                                 std::vector<const DisplayObject*> children) {
  const size_t end = still_->found ? still_->items : items_.size();
  PixelRect bounds;
  for (size_t i = firstItem; i < end; ++i) bounds = bounds.united(items_[i].bounds);
  still_->damage->group(g, bounds, std::move(children));
}

std::optional<PixelRect> Describer::containerClip(const Container& c, const State& state) {
  Box box = anchoredBox(c, c.width(), c.height());
  const Affine& m = state.toWindow;
  double xs[4], ys[4];
  const double corners[4][2] = {{box.x0, box.y0},
                                {box.x0 + box.w, box.y0},
                                {box.x0, box.y0 + box.h},
                                {box.x0 + box.w, box.y0 + box.h}};
  for (int i = 0; i < 4; ++i) std::tie(xs[i], ys[i]) = m.apply(corners[i][0], corners[i][1]);
  int left = int(std::floor(*std::min_element(xs, xs + 4) + 0.5));
  int top = int(std::floor(*std::min_element(ys, ys + 4) + 0.5));
  int right = int(std::floor(*std::max_element(xs, xs + 4) + 0.5));
  int bottom = int(std::floor(*std::max_element(ys, ys + 4) + 0.5));
  PixelRect clip{left, top, right, bottom};
  if (state.clip) clip = clip.intersection(*state.clip);
  if (clip.empty()) return std::nullopt;
  return clip;
}

PixelRect Describer::pictureBounds(const DisplayObject& o, const Affine& m, LookDigest& look) {
  const bool isSprite = o.kind() == Kind::Sprite;
  const std::string& file =
      isSprite ? static_cast<const Sprite&>(o).sheet().file : static_cast<const Image&>(o).file();
  std::optional<MadeLook> picture = looks_.picture(file);
  look.add(file).add(picture ? picture->identity : nullptr);
  if (isSprite) {
    const auto& sprite = static_cast<const Sprite&>(o);
    look.add(sprite.sheetFrame()).add(static_cast<const void*>(&sprite.sheet()));
  }
  Box box = anchoredBox(o, o.width(), o.height());
  addBox(look, box);
  if (!picture) return {};
  // A whole picture drawn as it is touches only its visible part; a sheet's
  // frame, a mask or a filter may reach elsewhere.
  if (!isSprite && !o.mask && o.fillEffect.type == FillEffect::Type::None) {
    box = {box.x0 + picture->visibleX0 * box.w, box.y0 + picture->visibleY0 * box.h,
           (picture->visibleX1 - picture->visibleX0) * box.w,
           (picture->visibleY1 - picture->visibleY0) * box.h};
  }
  return boxPixels(box, m, 0);
}

PixelRect Describer::textBounds(const Text& t, const Affine& m, LookDigest& look) {
  std::optional<MadeLook> rendered = looks_.text(t);
  look.add(t.text()).add(t.font()).add(t.fontSize()).add(t.wrapWidth()).add(int(t.align()));
  if (!rendered) return {};
  Box box = anchoredBox(t, rendered->width, rendered->height);
  addBox(look, box);
  look.add(rendered->identity);
  // A blurred text's halo reaches beyond its box by three sigmas, and a unit
  // more for the painter rounding its margin up to whole pixels.
  const bool blurred = t.fillEffect.type == FillEffect::Type::Blur && t.fillEffect.blurSize > 0;
  return boxPixels(box, m, blurred ? 3 * t.fillEffect.blurSize + 1 : 0);
}

PixelRect Describer::shapeBounds(const DisplayObject& o, const Affine& m, LookDigest& look) {
  Box box = anchoredBox(o, o.width(), o.height());
  double radius = 0;
  if (o.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(o).cornerRadius;
  if (o.kind() == Kind::Circle) radius = static_cast<const Circle&>(o).radius;
  const double stroke = std::max(o.strokeWidth, 0.0);
  addBox(look, box);
  look.add(radius).add(stroke);
  look.add(o.strokeColor.r).add(o.strokeColor.g).add(o.strokeColor.b).add(o.strokeColor.a);
  return boxPixels(box, m, stroke / 2);
}

PixelRect Describer::lineBounds(const Line& l, const Affine& m, LookDigest& look) {
  const auto& points = l.points();
  if (points.empty()) return {};
  double x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
  for (auto [px, py] : points) {
    look.add(px).add(py);
    x0 = std::min(x0, px), x1 = std::max(x1, px);
    y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  look.add(l.strokeWidth);
  look.add(l.strokeColor.r).add(l.strokeColor.g).add(l.strokeColor.b).add(l.strokeColor.a);
  // Square caps reach half the width beyond the ends, diagonally √2 times that.
  const double half = (l.strokeWidth > 0 ? l.strokeWidth : 1) / 2;
  return boxPixels({x0, y0, x1 - x0, y1 - y0}, m, half * 1.5);
}

void Describer::describe(const DisplayObject& o, const State& state, PixelRect& drawnBounds) {
  const Affine& m = state.toWindow;
  LookDigest look;
  addCommonLook(look, o, m, state.alpha, state.clip);
  PixelRect bounds;
  switch (o.kind()) {
    case Kind::Image:
    case Kind::ImageRect:
    case Kind::Sprite:
      bounds = pictureBounds(o, m, look);
      break;
    case Kind::Text:
      bounds = textBounds(static_cast<const Text&>(o), m, look);
      break;
    case Kind::Rect:
    case Kind::RoundedRect:
    case Kind::Circle:
      bounds = shapeBounds(o, m, look);
      break;
    case Kind::Line:
      bounds = lineBounds(static_cast<const Line&>(o), m, look);
      break;
    case Kind::Group:
    case Kind::Container:
      return;
  }
  if (state.clip) bounds = bounds.intersection(*state.clip);
  items_.push_back({&o, state.toWindow, state.alpha, state.clip, bounds});
  damage_.object(o, look.value(), bounds);
  if (inStillPart()) still_->damage->object(o, look.value(), bounds);
  drawnBounds = drawnBounds.united(bounds);
}

}  // namespace

void describeFrame(const Group& stage, const Affine& toWindow, LookMaker& looks,
                   DamageTracker& damage, std::vector<FrameItem>& items, StillPart* still) {
  items.clear();
  if (still) still->found = false, still->items = 0;
  if (still && !still->damage) still = nullptr;
  State root;
  root.toWindow = toWindow;
  PixelRect everything;
  Describer(looks, damage, items, still).collect(stage, root, everything);
  if (still && !still->found) still->items = items.size();
}

}  // namespace engine
