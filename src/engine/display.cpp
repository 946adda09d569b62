// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/display.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace engine {

namespace {

// The list must hold at least one point, since the first one seeds the box. Callers pass either
// four corners or a line's points, which start with two.
Bounds boundsOfPoints(const std::vector<std::pair<double, double>>& points) {
  Bounds b{points.front().first, points.front().second, points.front().first,
           points.front().second};
  for (const auto& [px, py] : points) {
    b.xMin = std::min(b.xMin, px);
    b.yMin = std::min(b.yMin, py);
    b.xMax = std::max(b.xMax, px);
    b.yMax = std::max(b.yMax, py);
  }
  return b;
}

// All four corners are mapped because rotation or a negative scale can make any of them the
// extreme one.
Bounds transformedBounds(const Bounds& local, const Affine& map) {
  return boundsOfPoints({map.apply(local.xMin, local.yMin), map.apply(local.xMax, local.yMin),
                         map.apply(local.xMin, local.yMax), map.apply(local.xMax, local.yMax)});
}

// An empty accumulator means nothing has been added yet. Starting from a zero box instead would
// drag the origin into each union.
void unite(std::optional<Bounds>& acc, const Bounds& b) {
  if (!acc) {
    acc = b;
    return;
  }
  acc->xMin = std::min(acc->xMin, b.xMin);
  acc->yMin = std::min(acc->yMin, b.yMin);
  acc->xMax = std::max(acc->xMax, b.xMax);
  acc->yMax = std::max(acc->yMax, b.yMax);
}

// An empty group has no extent and must not pull a parent's bounds towards
// its origin.
bool hasExtent(const DisplayObject& object) {
  // The cast gives null for anything that is not a group, and such objects count. A container
  // counts even without children because it has a rectangle of its own.
  const auto* group = dynamic_cast<const Group*>(&object);
  return !group || object.kind() == Kind::Container || group->numChildren() > 0;
}

// The anchor is the fraction of the size that lies left of and above the local origin. With w =
// 100, an anchorX of 0.5 gives -50 to 50, and 0 gives 0 to 100.
Bounds anchoredRect(double w, double h, double anchorX, double anchorY) {
  double left = -anchorX * w, top = -anchorY * h;
  return {left, top, left + w, top + h};
}

// The flag is private to the display classes, so this free function gets a callback to write it;
// the member functions that call it pass a lambda that has access.
void setRemovedRecursively(DisplayObject& object, bool removed,
                           void (*mark)(DisplayObject&, bool)) {
  mark(object, removed);
  if (const auto* group = dynamic_cast<const Group*>(&object)) {
    for (const auto& child : group->children()) setRemovedRecursively(*child, removed, mark);
  }
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Group:
      return "group";
    case Kind::Image:
      return "image";
    case Kind::ImageRect:
      return "imageRect";
    case Kind::Sprite:
      return "sprite";
    case Kind::Rect:
      return "rect";
    case Kind::Circle:
      return "circle";
    case Kind::RoundedRect:
      return "roundedRect";
    case Kind::Line:
      return "line";
    case Kind::Container:
      return "container";
    case Kind::Text:
      return "text";
  }
  return "unknown";
}

const char* blendName(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal:
      return "normal";
    case BlendMode::Multiply:
      return "multiply";
    case BlendMode::Add:
      return "add";
  }
  return "normal";
}

const char* phaseName(TouchEvent::Phase phase) {
  switch (phase) {
    case TouchEvent::Phase::Began:
      return "began";
    case TouchEvent::Phase::Moved:
      return "moved";
    case TouchEvent::Phase::Ended:
      return "ended";
    case TouchEvent::Phase::Cancelled:
      return "cancelled";
    case TouchEvent::Phase::Completed:
      return "completed";
  }
  return "unknown";
}

// ---- Affine

Affine Affine::then(const Affine& o) const {
  // Multiplies so that this map runs first and the outer one second. If this map moves by tx = 3
  // and the outer one scales by 2 and moves by 10, the new tx is 2 * 3 + 10 = 16.
  return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
          o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

std::optional<Affine> Affine::inverse() const {
  double det = a * d - b * c;
  // A determinant near zero means that the map flattens the plane, for example at scale 0, so no
  // point can be traced back.
  if (std::abs(det) < 1e-12) return std::nullopt;
  Affine inv{d / det, -b / det, -c / det, a / det, 0, 0};
  // The translation is the original one sent through the inverted linear part and negated. For a =
  // 2, d = 4, tx = 10, ty = 8 the inverse has a = 0.5, d = 0.25, tx = -5, ty = -2, which takes
  // (10, 8) back to (0, 0).
  inv.tx = -(inv.a * tx + inv.c * ty);
  inv.ty = -(inv.b * tx + inv.d * ty);
  return inv;
}

// ---- DisplayObject

DisplayObject::DisplayObject(Kind kind) : kind_(kind) {}
DisplayObject::~DisplayObject() = default;

void DisplayObject::removeSelf() {
  // The flag decides, not the parent pointer, so an object that was never inserted is still marked
  // as removed.
  if (removed_) return;
  // The parent may hold the last reference; stay alive until done.
  auto keepAlive = weak_from_this().lock();
  if (parent_) parent_->detach(this);
  // The whole subtree is marked, yet the children stay attached to this object. Inserting it again
  // through insertAt clears the same flags.
  setRemovedRecursively(*this, true, [](DisplayObject& o, bool r) { o.removed_ = r; });
}

// Calls the virtual width() and height(), so kinds that derive their size get a matching rectangle
// without overriding this.
Bounds DisplayObject::localBounds() const {
  return anchoredRect(width(), height(), anchorX, anchorY);
}

Affine DisplayObject::localTransform() const {
  double radians = rotation * std::numbers::pi / 180.0;
  double cs = std::cos(radians), sn = std::sin(radians);
  // Scales first, then rotates, then moves. With xScale 2, rotation 90 and x = 10, y = 0, the
  // local point (1, 0) lands on (10, 2).
  return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, x, y};
}

Affine DisplayObject::contentTransform() const {
  Affine map = localTransform();
  // Goes from the object outwards, because each parent's map applies to the result of the one
  // inside it; composing in another order gives a different position.
  for (const Group* up = parent_; up; up = up->parent()) map = map.then(up->localTransform());
  return map;
}

std::pair<double, double> DisplayObject::localToContent(double lx, double ly) const {
  return contentTransform().apply(lx, ly);
}

std::pair<double, double> DisplayObject::contentToLocal(double cx, double cy) const {
  auto inverse = contentTransform().inverse();
  // The origin stands in when there is no inverse, and a caller can't tell it from a real result.
  // Hit testing therefore checks the inverse itself.
  if (!inverse) return {0, 0};
  return inverse->apply(cx, cy);
}

Bounds DisplayObject::contentBounds() const {
  return transformedBounds(localBounds(), contentTransform());
}

bool DisplayObject::containsContentPoint(double cx, double cy) const {
  auto inverse = contentTransform().inverse();
  if (!inverse) return false;  // scaled to nothing
  auto [lx, ly] = inverse->apply(cx, cy);
  return localBounds().contains(lx, ly);
}

// The pointer leads into this object and is valid no longer than it; those for the mask also need
// the mask to stay set. After writing through it, call propertyChanged, as no setter runs.
double* DisplayObject::numericProperty(std::string_view n) {
  if (n == "x") return &x;
  if (n == "y") return &y;
  if (n == "alpha") return &alpha;
  if (n == "xScale") return &xScale;
  if (n == "yScale") return &yScale;
  if (n == "rotation") return &rotation;
  if (n == "anchorX") return &anchorX;
  if (n == "anchorY") return &anchorY;
  if (n == "width" || n == "height") {
    // Only kinds whose size is stored can have it tweened; the others derive
    // it (groups, sprites, lines, texts, circles).
    bool stored = kind_ == Kind::Image || kind_ == Kind::ImageRect || kind_ == Kind::Rect ||
                  kind_ == Kind::RoundedRect || kind_ == Kind::Container;
    if (!stored) return nullptr;
    return n == "width" ? &width_ : &height_;
  }
  if (n == "strokeWidth") return &strokeWidth;
  if (n == "fillAngle") return &fillEffect.angle;
  if (n == "blurSize") return &fillEffect.blurSize;
  if (mask) {
    if (n == "maskX") return &mask->x;
    if (n == "maskY") return &mask->y;
    if (n == "maskScaleX") return &mask->xScale;
    if (n == "maskScaleY") return &mask->yScale;
  }
  return nullptr;
}

int DisplayObject::addTouchListener(TouchListener listener) {
  return touchListeners_.add(std::move(listener));
}

int DisplayObject::addTapListener(TapListener listener) {
  return tapListeners_.add(std::move(listener));
}

void DisplayObject::removeTouchListener(int id) {
  touchListeners_.remove(id);
}

void DisplayObject::removeTapListener(int id) {
  tapListeners_.remove(id);
}

namespace {

// Every listener of the walk sees the event; true when any consumed it.
template <typename Listeners, typename Event>
bool offerToAll(const Listeners& listeners, Event& event) {
  bool consumed = false;
  listeners.walk(
      [&](auto& listener) {
        consumed = listener(event) || consumed;
        return false;
      },
      Listeners::Removed::StillCalled);
  return consumed;
}

}  // namespace

bool DisplayObject::dispatchTouch(TouchEvent& event) {
  return offerToAll(touchListeners_, event);
}

bool DisplayObject::dispatchTap(TapEvent& event) {
  return offerToAll(tapListeners_, event);
}

bool DisplayObject::dispatchToFirstTouchListener(TouchEvent& event) {
  const auto first = touchListeners_.first();
  return first && (*first)(event);
}

// ---- Group

Group::Group() : DisplayObject(Kind::Group) {}
Group::Group(Kind kind) : DisplayObject(kind) {}

Group::~Group() {
  // Children may be held elsewhere and outlive the group, so their raw back pointers must be
  // cleared.
  for (auto& child : children_) child->parent_ = nullptr;
}

void Group::insert(const ObjectPtr& object) {
  // Any index past the end is clamped by insertAt, which puts the object last and so on top.
  insertAt(children_.size() + 1, object);
}

void Group::insertAt(size_t index, const ObjectPtr& object) {
  if (!object) return;
  // Rejects the group itself and all its ancestors. A cycle would make the walks up the parent
  // chain endless. The check comes before anything is detached, so a throw leaves the tree
  // unchanged.
  for (const DisplayObject* up = this; up; up = up->parent()) {
    if (up == object.get()) throw std::invalid_argument("a group cannot be inserted into itself");
  }
  ObjectPtr keep = object;  // `object` may refer to an element of a children list
  // Detaching comes before the index is clamped, so within the same group the index refers to the
  // list without the object: inserting A at 2 in [A, B, C] gives [B, C, A].
  if (keep->parent_) keep->parent_->detach(keep.get());
  children_.insert(
      children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())), keep);
  keep->parent_ = this;
  // Putting a removed object back on screen brings it back to life.
  if (keep->removed_) {
    setRemovedRecursively(*keep, false, [](DisplayObject& o, bool r) { o.removed_ = r; });
  }
}

void Group::toFront(DisplayObject* child) {
  // shared() gives null for anything that is not a direct child, so such a call is ignored. The
  // held pointer keeps the child alive while it moves.
  if (auto held = shared(child)) insert(held);
}

void Group::toBack(DisplayObject* child) {
  if (auto held = shared(child)) insertAt(0, held);
}

void Group::remove(DisplayObject* child) {
  if (child && child->parent_ == this) child->removeSelf();
}

DisplayObject* Group::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

ObjectPtr Group::shared(DisplayObject* child) const {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const ObjectPtr& c) { return c.get() == child; });
  return it == children_.end() ? nullptr : *it;
}

// Breaks the link in both directions without touching the removed flag, because moves between
// groups use it as well as removals.
void Group::detach(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const ObjectPtr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // The list may hold the last reference, and parent_ is written after the erase.
  ObjectPtr keep = *it;
  children_.erase(it);
  keep->parent_ = nullptr;
}

Bounds Group::localBounds() const {
  std::optional<Bounds> acc;
  for (const auto& child : children_) {
    // Children are mapped by their own transform alone, giving a box in this group's space. The
    // group's anchor plays no part.
    if (hasExtent(*child))
      unite(acc, transformedBounds(child->localBounds(), child->localTransform()));
  }
  return acc.value_or(Bounds{});
}

double Group::width() const {
  Bounds b = localBounds();
  return b.xMax - b.xMin;
}

double Group::height() const {
  Bounds b = localBounds();
  return b.yMax - b.yMin;
}

// Each child maps its own corners, so a rotated group gives the tight box of
// what it really shows rather than a box around a box.
Bounds Group::contentBounds() const {
  std::optional<Bounds> acc;
  for (const auto& child : children_) {
    if (hasExtent(*child)) unite(acc, child->contentBounds());
  }
  if (!acc) {
    // With nothing to show, the bounds shrink to the single point where the group's origin lies.
    auto [cx, cy] = localToContent(0, 0);
    return {cx, cy, cx, cy};
  }
  return *acc;
}

bool Group::containsContentPoint(double cx, double cy) const {
  // A group is hit where one of its children is, so gaps between them miss.
  return std::any_of(children_.begin(), children_.end(),
                     [&](const ObjectPtr& c) { return c->containsContentPoint(cx, cy); });
}

// ---- Container

Container::Container(double w, double h) : Group(Kind::Container) {
  width_ = w;
  height_ = h;
}

Bounds Container::localBounds() const {
  return anchoredRect(width_, height_, anchorX, anchorY);
}

// A container is its own rectangle, not the union of its children as a
// group is: both skip Group's versions on purpose.
Bounds Container::contentBounds() const {
  return DisplayObject::contentBounds();  // NOLINT(bugprone-parent-virtual-call)
}

bool Container::containsContentPoint(double cx, double cy) const {
  return DisplayObject::containsContentPoint(cx, cy);  // NOLINT(bugprone-parent-virtual-call)
}

// ---- Shapes

Rect::Rect(double w, double h) : Rect(Kind::Rect, w, h) {}
Rect::Rect(Kind kind, double w, double h) : DisplayObject(kind) {
  width_ = w;
  height_ = h;
}

RoundedRect::RoundedRect(double w, double h, double radius)
    : Rect(Kind::RoundedRect, w, h), cornerRadius(radius) {}

// Handles its own name first and leaves the rest to the base class, where width and height are
// stored values for this kind.
double* RoundedRect::numericProperty(std::string_view n) {
  if (n == "cornerRadius") return &cornerRadius;
  return DisplayObject::numericProperty(n);
}

Circle::Circle(double r) : DisplayObject(Kind::Circle), radius(r) {}

double* Circle::numericProperty(std::string_view n) {
  if (n == "radius") return &radius;
  if (n == "width" || n == "height") return nullptr;  // follows the radius
  return DisplayObject::numericProperty(n);
}

bool Circle::containsContentPoint(double cx, double cy) const {
  auto inverse = contentTransform().inverse();
  if (!inverse) return false;
  auto [lx, ly] = inverse->apply(cx, cy);
  Bounds box = localBounds();
  // The centre follows the anchor: with radius 10 it lies at 0 for anchor 0.5 and at 10 for anchor
  // 0. Comparing in local space makes an unevenly scaled circle hit as the ellipse it appears to
  // be.
  double dx = lx - (box.xMin + radius), dy = ly - (box.yMin + radius);
  return dx * dx + dy * dy <= radius * radius;
}

Line::Line(double x1, double y1, double x2, double y2)
    : DisplayObject(Kind::Line), originX_(x1), originY_(y1) {
  x = x1;
  y = y1;
  // Points are kept relative to the first one, which becomes the object's position. From (10, 10)
  // to (30, 10) this stores (0, 0) and (20, 0).
  points_ = {{0, 0}, {x2 - x1, y2 - y1}};
  strokeWidth = 1;
}

void Line::append(double px, double py) {
  // Subtracts the original start rather than the current x and y, so points use the constructor's
  // coordinates even after the line has moved.
  points_.emplace_back(px - originX_, py - originY_);
}

Bounds Line::localBounds() const {
  // Covers the bare points, leaving out the anchor and the stroke width.
  return boundsOfPoints(points_);
}

double Line::width() const {
  Bounds b = localBounds();
  return b.xMax - b.xMin;
}

double Line::height() const {
  Bounds b = localBounds();
  return b.yMax - b.yMin;
}

// ---- Stage

bool isOnStage(const DisplayObject& object, const Group& stage) {
  const DisplayObject* at = &object;
  while (at && at != &stage) {
    if (at->isRemoved()) return false;
    at = at->parent();
  }
  return at == &stage;
}

// ---- Constructors

namespace {
// Sets the position before inserting and returns the concrete type. Without a parent, the returned
// pointer is the sole owner.
template <typename T>
std::shared_ptr<T> placed(Group* parent, std::shared_ptr<T> object, double px, double py) {
  object->x = px;
  object->y = py;
  if (parent) parent->insert(object);
  return object;
}
}  // namespace

std::shared_ptr<Group> newGroup(Group* parent) {
  return placed(parent, std::make_shared<Group>(), 0, 0);
}

std::shared_ptr<Container> newContainer(Group* parent, double w, double h) {
  return placed(parent, std::make_shared<Container>(w, h), 0, 0);
}

void setImageSizer(ImageSizer sizer) {
  DisplayMeasures::current().setImageSizer(std::move(sizer));
}

std::shared_ptr<Image> newImage(Group* parent, const std::string& file, double px, double py) {
  double w = 0, h = 0;
  if (const ImageSizer& sizer = DisplayMeasures::current().imageSizer()) {
    if (auto size = sizer(file)) std::tie(w, h) = *size;
  }
  return placed(parent, std::make_shared<Image>(Kind::Image, file, w, h), px, py);
}

std::shared_ptr<Image> newImageRect(Group* parent, const std::string& file, double w, double h) {
  return placed(parent, std::make_shared<Image>(Kind::ImageRect, file, w, h), 0, 0);
}

std::shared_ptr<Sprite> newSprite(Group* parent, std::shared_ptr<const SpriteSheet> sheet,
                                  std::vector<SpriteSequence> sequences) {
  // A null sheet throws in the constructor, before the parent is touched.
  return placed(parent, std::make_shared<Sprite>(std::move(sheet), std::move(sequences)), 0, 0);
}

std::shared_ptr<Rect> newRect(Group* parent, double px, double py, double w, double h) {
  return placed(parent, std::make_shared<Rect>(w, h), px, py);
}

std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, double px, double py, double w, double h,
                                            double cornerRadius) {
  return placed(parent, std::make_shared<RoundedRect>(w, h, cornerRadius), px, py);
}

std::shared_ptr<Circle> newCircle(Group* parent, double px, double py, double radius) {
  return placed(parent, std::make_shared<Circle>(radius), px, py);
}

std::shared_ptr<Line> newLine(Group* parent, double x1, double y1, double x2, double y2) {
  // The start point is passed again because placed() overwrites the position that the constructor
  // set.
  return placed(parent, std::make_shared<Line>(x1, y1, x2, y2), x1, y1);
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, double px, double py,
                              const std::string& font, double fontSize, double wrapWidth,
                              TextAlign align) {
  return placed(parent, std::make_shared<Text>(text, font, fontSize, wrapWidth, align), px, py);
}

}  // namespace engine
