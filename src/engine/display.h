// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display tree: groups with a drawing order and the drawable kinds the game
// builds its screens from. Coordinates are content units (768 on the short side);
// a child's position is relative to its parent group. No SDL type appears here:
// the renderer walks this tree and keeps its own caches.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/listener_list.h"

namespace engine {

enum class Kind {
  Group,
  Image,
  ImageRect,
  Sprite,
  Rect,
  Circle,
  RoundedRect,
  Line,
  Container,
  Text
};
enum class BlendMode { Normal, Multiply, Add };
enum class TextAlign { Left, Center, Right };

// The lower-case names the automation dump uses ("group", "imageRect", ...).
const char* kindName(Kind kind);
const char* blendName(BlendMode mode);

// Channels are fractions 0..1.
struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool contains(double x, double y) const {
    return x >= xMin && x <= xMax && y >= yMin && y <= yMax;
  }
};

// A 2-D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  std::pair<double, double> apply(double x, double y) const {
    return {a * x + c * y + tx, b * x + d * y + ty};
  }
  Affine then(const Affine& outer) const;  // outer ∘ this
  std::optional<Affine> inverse() const;
};

// A picture that hides all of its object but where the mask image is white.
// The offset and scale move the mask relative to the masked object.
struct Mask {
  std::string file;  // relative to the resource directory
  double x = 0, y = 0, xScale = 1, yScale = 1;
};

// A filter on an object's fill: hue rotation (degrees, animatable) or a
// Gaussian blur (sigma in content units).
struct FillEffect {
  enum class Type { None, HueRotate, Blur };
  Type type = Type::None;
  double angle = 0;
  double blurSize = 0;
};

class DisplayObject;
class Group;

struct TouchEvent {
  // Completed is never produced by input: the game's press effect delivers it.
  enum class Phase { Began, Moved, Ended, Cancelled, Completed };
  Phase phase = Phase::Began;
  double x = 0, y = 0;            // content coordinates
  double xStart = 0, yStart = 0;  // where this touch began
  int id = 0;                     // which finger
  DisplayObject* target = nullptr;
};
const char* phaseName(TouchEvent::Phase phase);

struct TapEvent {
  double x = 0, y = 0;
  int numTaps = 1;
  DisplayObject* target = nullptr;
};

// A listener returns true when it consumed the event; false lets it fall
// through to the object below and finally to the application-wide listeners.
using TouchListener = std::function<bool(TouchEvent&)>;
using TapListener = std::function<bool(TapEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(Kind kind);
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  Kind kind() const { return kind_; }

  // Transform and look; public because tweens, the game and the dump all read
  // and write them directly.
  double x = 0, y = 0;
  double anchorX = 0.5, anchorY = 0.5;  // fractions of the size; ignored by groups
  double xScale = 1, yScale = 1;
  double rotation = 0;  // degrees, clockwise
  double alpha = 1;
  bool isVisible = true;
  // Invisible objects (alpha 0 or hidden) receive touches only when this is set.
  bool isHitTestable = false;
  BlendMode blendMode = BlendMode::Normal;
  std::string name;  // for the dump and for finding objects in tests
  // The property bag the game hangs its own data on (tile index, word, ...).
  nlohmann::json fields = nlohmann::json::object();
  std::optional<Mask> mask;
  FillEffect fillEffect;

  // Fill colour for the kinds that have one (texts, shapes, pictures as a tint).
  virtual bool hasFill() const { return false; }
  Color fill;
  Color strokeColor{0, 0, 0, 1};
  double strokeWidth = 0;

  // Size before scaling, in content units. Pictures and shapes store it; texts
  // measure it; groups report their children's extent.
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void setWidth(double w) { width_ = w; }
  virtual void setHeight(double h) { height_ = h; }

  Group* parent() const { return parent_; }
  // Detaches from the parent. The object is then "removed": tweens on it stop,
  // pending deliveries for it are dropped. Removing twice does nothing.
  void removeSelf();
  bool isRemoved() const { return removed_; }

  // Local (anchor-adjusted) rectangle before the object's own transform.
  virtual Bounds localBounds() const;
  // The object's own transform: translate(x, y) · rotate · scale.
  Affine localTransform() const;
  // From this object's local space to content coordinates.
  Affine contentTransform() const;
  std::pair<double, double> localToContent(double lx, double ly) const;
  std::pair<double, double> contentToLocal(double cx, double cy) const;
  // Axis-aligned bounds in content coordinates.
  virtual Bounds contentBounds() const;
  // Whether a content point lies on the object (rotation respected).
  virtual bool containsContentPoint(double cx, double cy) const;

  // Numeric properties by name, for tweens: x, y, alpha, xScale, yScale,
  // rotation, width, height, maskX, maskY, maskScaleX, maskScaleY, fillAngle,
  // and kind-specific ones (radius, ...). nullptr for unknown names.
  virtual double* numericProperty(std::string_view name);
  // Called after a tween wrote a property (texts re-measure, ...).
  virtual void propertyChanged(std::string_view /*name*/) {}

  // Event listeners, called in registration order.
  int addTouchListener(TouchListener listener);
  int addTapListener(TapListener listener);
  void removeTouchListener(int id);
  void removeTapListener(int id);
  bool hasTouchListener() const { return !touchListeners_.empty(); }
  bool hasTapListener() const { return !tapListeners_.empty(); }
  // Every touch listener sees the event; true when any consumed it.
  bool dispatchTouch(TouchEvent& event);
  bool dispatchTap(TapEvent& event);
  // The first registered touch listener alone (the press effect's completion).
  bool dispatchToFirstTouchListener(TouchEvent& event);

 protected:
  double width_ = 0, height_ = 0;

 private:
  friend class Group;
  Kind kind_;
  Group* parent_ = nullptr;
  bool removed_ = false;
  ListenerList<bool(TouchEvent&)> touchListeners_;
  ListenerList<bool(TapEvent&)> tapListeners_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
 public:
  Group();
  ~Group() override;

  // Puts the object on top of this group's drawing order, also when it is
  // already inside; an object in another group moves here.
  void insert(const ObjectPtr& object);
  // Inserts at a 0-based position of the drawing order (clamped).
  void insertAt(size_t index, const ObjectPtr& object);
  void toFront(DisplayObject* child);
  void toBack(DisplayObject* child);
  void remove(DisplayObject* child);  // same as child->removeSelf()
  size_t numChildren() const { return children_.size(); }
  DisplayObject* child(size_t index) const;  // 0-based, nullptr when out of range
  const std::vector<ObjectPtr>& children() const { return children_; }
  // Keeps a child alive while the caller holds its raw pointer.
  ObjectPtr shared(DisplayObject* child) const;

  // Set on a layer whose children move every frame over layers that seldom
  // change: a frame drawn in software keeps everything drawn before the
  // first such group composed in a picture of its own, so that a change in
  // or above it costs a copy of that picture, not every layer below again.
  bool stillBelow = false;

  double width() const override;
  double height() const override;
  Bounds localBounds() const override;
  Bounds contentBounds() const override;
  bool containsContentPoint(double cx, double cy) const override;

 protected:
  explicit Group(Kind kind);

 private:
  friend class DisplayObject;  // removeSelf detaches from the parent
  void detach(DisplayObject* child);
  std::vector<ObjectPtr> children_;
};

// A group that clips its children to its own rectangle (width × height,
// anchored like any object).
class Container : public Group {
 public:
  Container(double w, double h);
  double width() const override { return width_; }
  double height() const override { return height_; }
  Bounds localBounds() const override;
  Bounds contentBounds() const override;
  bool containsContentPoint(double cx, double cy) const override;
};

// A picture file drawn at a size: Kind::Image (natural size, set by the
// loader) or Kind::ImageRect (size given by the caller).
class Image : public DisplayObject {
 public:
  Image(Kind kind, std::string file, double w, double h);
  bool hasFill() const override { return true; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

struct SpriteFrame {
  double x = 0, y = 0, width = 0, height = 0;  // in the sheet's content units
};

// A sheet: the picture and its frames. Frames are given in the units of the
// plain (1x) sheet; sheetContentWidth/Height say how big that is, so an "@2x"
// file with the same layout needs no other numbers.
struct SpriteSheet {
  std::string file;
  std::vector<SpriteFrame> frames;
  double sheetContentWidth = 0, sheetContentHeight = 0;
};

// A named sequence: either consecutive frames from `start` (1-based) or an
// explicit 1-based frame list.
struct SpriteSequence {
  std::string name;
  int start = 1;
  int count = 1;
  std::vector<int> frames;
  double time = 0;    // ms for the whole sequence when animated
  int loopCount = 0;  // 0 = forever
};

class Sprite : public DisplayObject {
 public:
  Sprite(std::shared_ptr<const SpriteSheet> sheet, std::vector<SpriteSequence> sequences);
  bool hasFill() const override { return true; }

  const SpriteSheet& sheet() const { return *sheet_; }
  const std::vector<SpriteSequence>& sequences() const { return sequences_; }
  // Switches to a named sequence at its first frame; an unknown name is ignored
  // and reported as false.
  bool setSequence(std::string_view name);
  void setFrame(int indexInSequence);  // 1-based within the current sequence
  const std::string& sequence() const;
  int frameInSequence() const { return frameInSequence_; }
  int sheetFrame() const;  // 1-based index into the sheet's frames
  // Animation of many-frame sequences, advanced by the engine each frame.
  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  void advanceAnimation(double elapsedMs);

  double width() const override;
  double height() const override;

 private:
  std::shared_ptr<const SpriteSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  size_t current_ = 0;
  int frameInSequence_ = 1;
  bool playing_ = false;
  double animationMs_ = 0;
};

class Rect : public DisplayObject {
 public:
  Rect(double w, double h);
  bool hasFill() const override { return true; }

 protected:
  Rect(Kind kind, double w, double h);
};

class RoundedRect : public Rect {
 public:
  RoundedRect(double w, double h, double cornerRadius);
  double cornerRadius;
  double* numericProperty(std::string_view name) override;
};

class Circle : public DisplayObject {
 public:
  explicit Circle(double radius);
  bool hasFill() const override { return true; }
  double radius;
  double width() const override { return radius * 2; }
  double height() const override { return radius * 2; }
  double* numericProperty(std::string_view name) override;
  bool containsContentPoint(double cx, double cy) const override;  // round, not its box
};

// A polyline; its points are relative to its own position. The stroke colour
// and width of the base class draw it.
class Line : public DisplayObject {
 public:
  Line(double x1, double y1, double x2, double y2);
  // Adds a point in the same coordinates as the constructor's two points.
  void append(double px, double py);
  const std::vector<std::pair<double, double>>& points() const { return points_; }
  Bounds localBounds() const override;
  double width() const override;
  double height() const override;

 private:
  double originX_, originY_;
  std::vector<std::pair<double, double>> points_;
};

// How texts are measured: installed by the renderer (real font metrics); the
// default estimate (0.5 × size per character, 1.2 × size per line) keeps
// layout tests working without fonts.
struct TextSize {
  double width = 0, height = 0;
};
class Text;
using TextMeasurer = std::function<TextSize(const Text&)>;
// The current engine's (see DisplayMeasures); nullptr restores the estimate.
void setTextMeasurer(TextMeasurer measurer);
TextSize estimateTextSize(const Text& text);

class Text : public DisplayObject {
 public:
  Text(std::string text, std::string font, double fontSize, double wrapWidth = 0,
       TextAlign align = TextAlign::Left);
  bool hasFill() const override { return true; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& font() const { return font_; }
  void setFont(std::string font);
  double fontSize() const { return fontSize_; }
  void setFontSize(double size);
  double wrapWidth() const { return wrapWidth_; }  // 0 = a single line
  TextAlign align() const { return align_; }

  // Measured size; cached until the text, font or size change.
  double width() const override;
  double height() const override;
  double* numericProperty(std::string_view name) override;
  void propertyChanged(std::string_view name) override;

 private:
  void measure() const;
  std::string text_, font_;
  double fontSize_;
  double wrapWidth_;
  TextAlign align_;
  mutable bool measured_ = false;
  mutable unsigned measuredWith_ = 0;  // which measurer the cached size came from
  mutable double measuredWidth_ = 0, measuredHeight_ = 0;
};

// True when `object` is `stage` or hangs on it through groups none of which
// was removed.
bool isOnStage(const DisplayObject& object, const Group& stage);

// Constructors that insert into a parent when one is given (nullptr: none).
std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Container> newContainer(Group* parent, double w, double h);
std::shared_ptr<Image> newImage(Group* parent, const std::string& file, double x = 0, double y = 0);
std::shared_ptr<Image> newImageRect(Group* parent, const std::string& file, double w, double h);
std::shared_ptr<Sprite> newSprite(Group* parent, std::shared_ptr<const SpriteSheet> sheet,
                                  std::vector<SpriteSequence> sequences);
std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h);
std::shared_ptr<RoundedRect> newRoundedRect(Group* parent, double x, double y, double w, double h,
                                            double cornerRadius);
std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius);
std::shared_ptr<Line> newLine(Group* parent, double x1, double y1, double x2, double y2);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y,
                              const std::string& font, double fontSize, double wrapWidth = 0,
                              TextAlign align = TextAlign::Left);

// How a plain image learns its natural size: installed by the renderer (reads
// the picture's header); without one, newImage leaves the size at 0 × 0.
using ImageSizer = std::function<std::optional<std::pair<double, double>>(const std::string&)>;

// The text measurer and image sizer of one engine (each engine owns one; its
// renderer installs real font metrics and picture headers). Display objects
// know no engine, so the one made last of those alive is the current one on
// the event thread; with none alive, a set of the process's own is (texts
// estimated, images 0 × 0 unless a test installs its own).
class DisplayMeasures {
 public:
  DisplayMeasures();
  ~DisplayMeasures();
  DisplayMeasures(const DisplayMeasures&) = delete;
  DisplayMeasures& operator=(const DisplayMeasures&) = delete;

  static DisplayMeasures& current();

  // Installs both for `owner`; uninstall removes them only if `owner` is still
  // the one that installed them (a later renderer of the same engine may have
  // put its own in their place).
  void install(const void* owner, TextMeasurer measurer, ImageSizer sizer);
  void uninstall(const void* owner);

  void setTextMeasurer(TextMeasurer measurer);  // nullptr restores the estimate
  void setImageSizer(ImageSizer sizer);
  const TextMeasurer& textMeasurer() const { return measurer_; }
  const ImageSizer& imageSizer() const { return sizer_; }
  // Changes with every measurer installed anywhere: a text measured under
  // another generation measures itself again.
  unsigned generation() const { return generation_; }

 private:
  struct ProcessOwn {};
  explicit DisplayMeasures(ProcessOwn);

  TextMeasurer measurer_;
  ImageSizer sizer_;
  unsigned generation_ = 0;
  const void* owner_ = nullptr;
  DisplayMeasures* before_ = nullptr;  // current when this one was made
};

// The current set's (see DisplayMeasures).
void setImageSizer(ImageSizer sizer);

}  // namespace engine
