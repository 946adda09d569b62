// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/damage_tracker.h"

#include <algorithm>
#include <cstring>

#include "engine/display.h"

namespace engine {

PixelRect PixelRect::intersection(const PixelRect& o) const {
  PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.empty() ? PixelRect{} : r;
}

PixelRect PixelRect::united(const PixelRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

namespace {

// What joining two rectangles would draw in excess of the two.
long long waste(const PixelRect& a, const PixelRect& b) {
  return a.united(b).area() - a.area() - b.area() + a.intersection(b).area();
}

// Joining costs some pixels; keeping two costs another pass over the frame's
// drawn objects and a round of draw calls, worth about this many pixels.
constexpr long long kPassPixels = 64 * 64;

}  // namespace

std::vector<PixelRect> mergeRects(std::vector<PixelRect> rects, size_t maxRects) {
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  bool joined = true;
  while (joined) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (rects[i].intersects(rects[j]) || waste(rects[i], rects[j]) <= kPassPixels) {
          rects[i] = rects[i].united(rects[j]);
          rects.erase(rects.begin() + long(j));
          joined = true;
          break;
        }
      }
    }
  }
  while (rects.size() > std::max<size_t>(maxRects, 1)) {
    size_t bestI = 0, bestJ = 1;
    long long best = waste(rects[0], rects[1]);
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        long long w = waste(rects[i], rects[j]);
        if (w < best) best = w, bestI = i, bestJ = j;
      }
    }
    rects[bestI] = rects[bestI].united(rects[bestJ]);
    rects.erase(rects.begin() + long(bestJ));
  }
  return rects;
}

void LookDigest::mix(uint64_t v) {
  // FNV-1a over the value's bytes, then a final avalanche in value().
  for (int i = 0; i < 8; ++i) {
    h_ ^= (v >> (8 * i)) & 0xff;
    h_ *= 0x100000001b3ull;
  }
}

LookDigest& LookDigest::add(double v) {
  if (v == 0) v = 0;  // -0 and 0 draw alike
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  mix(bits);
  return *this;
}
LookDigest& LookDigest::add(long long v) {
  mix(uint64_t(v));
  return *this;
}
LookDigest& LookDigest::add(const void* p) {
  mix(uint64_t(reinterpret_cast<uintptr_t>(p)));
  return *this;
}
LookDigest& LookDigest::add(std::string_view s) {
  mix(s.size());
  for (char c : s) {
    h_ ^= static_cast<unsigned char>(c);
    h_ *= 0x100000001b3ull;
  }
  return *this;
}
LookDigest& LookDigest::add(const PixelRect& r) {
  return add(r.x0).add(r.y0).add(r.x1).add(r.y1);
}

DamageTracker::Seen* DamageTracker::previous(const DisplayObject& o) {
  auto it = seen_.find(&o);
  if (it == seen_.end()) return nullptr;
  // Another object at the address of one that is gone: the old one's pixels
  // go away, the new one is new.
  if (it->second.object.lock().get() != &o) {
    damage(it->second.bounds);
    seen_.erase(it);
    return nullptr;
  }
  return &it->second;
}

void DamageTracker::damage(const PixelRect& r) {
  if (!whole_ && !r.empty()) damaged_.push_back(r);
}

void DamageTracker::object(const DisplayObject& o, uint64_t look, const PixelRect& bounds) {
  Seen* seen = previous(o);
  if (!seen) {
    damage(bounds);
    seen_[&o] = Seen{o.weak_from_this(), look, bounds, frame_, false, {}};
    return;
  }
  if (seen->look != look || seen->bounds != bounds) {
    damage(seen->bounds);
    damage(bounds);
  }
  seen->look = look;
  seen->bounds = bounds;
  seen->frame = frame_;
}

bool DamageTracker::orderChanged(const std::vector<const DisplayObject*>& before,
                                 const std::vector<const DisplayObject*>& now) {
  if (before == now) return false;
  // Children kept from the last frame must still come in the same order;
  // the ones added or removed damage their own bounds.
  std::unordered_map<const DisplayObject*, size_t> where;
  for (size_t i = 0; i < before.size(); ++i) where[before[i]] = i;
  size_t last = 0;
  bool first = true;
  for (const DisplayObject* child : now) {
    auto it = where.find(child);
    if (it == where.end()) continue;
    if (!first && it->second < last) return true;
    last = it->second;
    first = false;
  }
  return false;
}

void DamageTracker::group(const DisplayObject& g, const PixelRect& bounds,
                          std::vector<const DisplayObject*> children) {
  Seen* seen = previous(g);
  if (!seen) {
    seen_[&g] = Seen{g.weak_from_this(), 0, bounds, frame_, true, std::move(children)};
    return;
  }
  if (orderChanged(seen->children, children)) {
    damage(seen->bounds);
    damage(bounds);
  }
  seen->bounds = bounds;
  seen->frame = frame_;
  seen->children = std::move(children);
}

std::vector<PixelRect> DamageTracker::finishFrame(const PixelRect& screen) {
  // Whatever was not seen this frame is gone (removed, hidden, clipped away);
  // a group's pixels are its children's, which are accounted for themselves.
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (it->second.frame != frame_) {
      if (!it->second.isGroup) damage(it->second.bounds);
      it = seen_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
  std::vector<PixelRect> rects;
  if (whole_) {
    rects.push_back(screen);
    whole_ = false;
  } else {
    for (PixelRect& r : damaged_) r = r.intersection(screen);
    rects = mergeRects(std::move(damaged_), kMaxRects);
  }
  damaged_.clear();
  return rects;
}

}  // namespace engine
