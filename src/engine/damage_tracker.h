// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What changed on screen since the last frame. The renderer describes each
// frame as it walks the display tree: every drawn object with a digest of
// everything that decides its pixels (its look) and the window pixels it may
// touch, and every group with the order of its children. Comparing that with
// the previous frame's description gives the damaged rectangles: an object
// whose look or bounds changed damages its old and its new bounds, one that
// appeared or went away damages where it is or was, and a group whose
// children changed their relative order damages all it covered before and
// covers now. Changes made in any way (a tween, a setter, a direct write to a
// field) are caught, since nothing has to report them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class DisplayObject;

// Window pixels [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
  bool intersects(const PixelRect& o) const {
    return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  PixelRect intersection(const PixelRect& o) const;
  PixelRect united(const PixelRect& o) const;  // the box around both
  bool operator==(const PixelRect&) const = default;
};

// Fewest rectangles covering `rects`: overlapping ones, and neighbours whose
// common box wastes little, are joined; beyond `maxRects` the pair that wastes
// least is joined until the count fits.
std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, size_t maxRects);

// A running digest of the values that decide an object's pixels.
class LookDigest {
 public:
  LookDigest& add(double v);
  LookDigest& add(long long v);
  LookDigest& add(int v) { return add((long long)v); }
  LookDigest& add(bool v) { return add((long long)v); }
  LookDigest& add(const void* p);
  LookDigest& add(std::string_view s);
  LookDigest& add(const PixelRect& r);
  uint64_t value() const { return h_; }

 private:
  void mix(uint64_t v);
  uint64_t h_ = 0xcbf29ce484222325ull;
};

class DamageTracker {
 public:
  static constexpr size_t kMaxRects = 24;

  // A drawn object: its look digest and the pixels it may touch.
  void object(const DisplayObject& o, uint64_t look, const PixelRect& bounds);
  // A group, after its children: the pixels of all it drew, and its children
  // in drawing order.
  void group(const DisplayObject& g, const PixelRect& bounds,
             std::vector<const DisplayObject*> children);
  // The rectangles to redraw for the frame just described, within `screen`;
  // the description becomes the one the next frame is compared with.
  std::vector<PixelRect> finishFrame(const PixelRect& screen);
  // The next frame is redrawn whole (new frame size, lost frame, ...).
  void invalidate() { whole_ = true; }

 private:
  struct Seen {
    std::weak_ptr<const DisplayObject> object;
    uint64_t look = 0;
    PixelRect bounds;
    uint64_t frame = 0;
    bool isGroup = false;
    std::vector<const DisplayObject*> children;  // groups only
  };
  Seen* previous(const DisplayObject& o);
  void damage(const PixelRect& r);
  static bool orderChanged(const std::vector<const DisplayObject*>& before,
                           const std::vector<const DisplayObject*>& now);

  std::unordered_map<const DisplayObject*, Seen> seen_;
  std::vector<PixelRect> damaged_;
  uint64_t frame_ = 1;
  bool whole_ = true;
};

}  // namespace engine
