// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/display_extensions.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace tinkerloom {
namespace {

constexpr const char* kLockField = "isLocked";
constexpr const char* kSkipField = "skip";

// Writes an explicit false, so lockFlag can tell these objects from ones whose flag was never set;
// returning the pointer with its own type lets the constructors wrap their calls in it.
template <typename T>
std::shared_ptr<T> unlocked(std::shared_ptr<T> object) {
  object->fields[kLockField] = false;
  return object;
}

// Channels are divided, not clamped: 255 gives 1.0 and 51 gives 0.2.
engine::Color opaque(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0, 1.0};
}

// -1 marks a character that is no hex digit; parseHexColor rejects it.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedPoint {
  std::string_view name;
  double anchorX, anchorY;
};

// Anchors are fractions of the object's size, with 0 at the left or top and 1 at the right or
// bottom.
constexpr std::array<NamedPoint, 9> kReferencePoints{{
    {"center", 0.5, 0.5},
    {"top-left", 0, 0},
    {"top-center", 0.5, 0},
    {"top-right", 1, 0},
    {"center-right", 1, 0.5},
    {"bottom-right", 1, 1},
    {"bottom-center", 0.5, 1},
    {"bottom-left", 0, 1},
    {"center-left", 0, 0.5},
}};

// An unknown name leaves the anchors as they were.
void anchorAt(engine::DisplayObject& object, std::string_view point) {
  for (const auto& named : kReferencePoints) {
    if (named.name == point) {
      object.anchorX = named.anchorX;
      object.anchorY = named.anchorY;
      return;
    }
  }
}

// The kinds whose setHexColor the group form calls. A plain engine::Text (a
// shadow) is not among them.
bool offersSetHexColor(const engine::DisplayObject& object) {
  switch (object.kind()) {
    case engine::Kind::Rect:
    case engine::Kind::RoundedRect:
    case engine::Kind::Circle:
    case engine::Kind::Image:
    case engine::Kind::ImageRect:
      return true;
    case engine::Kind::Text:
      return dynamic_cast<const Text*>(&object) != nullptr;
    default:
      return false;
  }
}

void recolour(engine::DisplayObject& object, const engine::Color& color) {
  // Tested before the children are visited, so the flag on a group shields everything beneath it.
  if (isSkipped(object)) return;
  if (auto* group = dynamic_cast<engine::Group*>(&object)) {
    // A copy: recolouring never changes the drawing order, but stay safe.
    const auto children = group->children();
    for (const auto& child : children) recolour(*child, color);
    return;
  }
  if (offersSetHexColor(object)) object.fill = color;
}

}  // namespace

// ---- Constructors

std::shared_ptr<engine::Group> newGroup(engine::Group* parent) {
  auto group = unlocked(engine::newGroup());
  if (parent) parent->insert(group);
  return group;
}

std::shared_ptr<engine::Rect> newRect(engine::Group* parent, double x, double y, double w,
                                      double h) {
  return unlocked(engine::newRect(parent, x, y, w, h));
}

std::shared_ptr<engine::RoundedRect> newRoundedRect(engine::Group* parent, double x, double y,
                                                    double w, double h, double cornerRadius) {
  return unlocked(engine::newRoundedRect(parent, x, y, w, h, cornerRadius));
}

std::shared_ptr<engine::Circle> newCircle(engine::Group* parent, double x, double y,
                                          double radius) {
  return unlocked(engine::newCircle(parent, x, y, radius));
}

std::shared_ptr<engine::Image> newImage(engine::Group* parent, const std::string& file, double x,
                                        double y) {
  return unlocked(engine::newImage(parent, file, x, y));
}

std::shared_ptr<engine::Image> newImageRect(engine::Group* parent, const std::string& file,
                                            double w, double h) {
  return unlocked(engine::newImageRect(parent, file, w, h));
}

std::shared_ptr<Text> newText(engine::Group* parent, const std::string& text, double x, double y,
                              const std::string& font, double fontSize, double wrapWidth,
                              engine::TextAlign align) {
  // A tinkerloom Text, unlike the engine's plain one, can hold a shadow and is recoloured as part
  // of a group.
  auto object = std::make_shared<Text>(text, font, fontSize, wrapWidth, align);
  object->x = x;
  object->y = y;
  if (parent) parent->insert(object);
  return object;
}

std::shared_ptr<Text> newEmbossedText(engine::Group* parent, const std::string& text, double x,
                                      double y, const std::string& font, double fontSize,
                                      double wrapWidth, engine::TextAlign align) {
  // Qualified because the engine::Group argument also brings engine::newText into the overload
  // lookup.
  return tinkerloom::newText(parent, text, x, y, font, fontSize, wrapWidth, align);
}

void remove(engine::DisplayObject* object) {
  if (object) object->removeSelf();
}

// ---- Flags

std::optional<bool> lockFlag(const engine::DisplayObject& object) {
  auto it = object.fields.find(kLockField);
  // A field that is missing or not boolean counts as no flag, which isLocked then reads as
  // unlocked.
  if (it == object.fields.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

bool isLocked(const engine::DisplayObject& object) {
  return lockFlag(object).value_or(false);
}

void setLocked(engine::DisplayObject& object, bool locked) {
  object.fields[kLockField] = locked;
}

bool isSkipped(const engine::DisplayObject& object) {
  auto it = object.fields.find(kSkipField);
  return it != object.fields.end() && it->is_boolean() && it->get<bool>();
}

void setSkip(engine::DisplayObject& object, bool skip) {
  object.fields[kSkipField] = skip;
}

// ---- Colours

void setColor(Text& text, int r, int g, int b) {
  text.fill = opaque(r, g, b);
}
void setColor(engine::Rect& rect, int r, int g, int b) {
  rect.fill = opaque(r, g, b);
}
void setColor(engine::Circle& circle, int r, int g, int b) {
  circle.fill = opaque(r, g, b);
}

void setRGBColor(Text& text, int r, int g, int b) {
  setColor(text, r, g, b);
}

void setTextColor(Text& text, int r, int g, int b, std::optional<int> a) {
  text.fill = opaque(r, g, b);
  // Here alpha runs from 0 to 255, unlike addShadow's 0 to 1; without it the text turns fully
  // opaque, whatever its alpha was.
  if (a) text.fill.a = *a / 255.0;
}

// Drops each # wherever it stands and demands exactly six digits of either case: "#ff8000" gives
// 255, 128 and 0. Anything else throws, and as the setters parse before they assign, the old fill
// survives.
engine::Color parseHexColor(std::string_view hex) {
  std::string digits;
  for (char c : hex) {
    if (c != '#') digits += c;
  }
  std::array<int, 3> channels{};
  bool valid = digits.size() == 6;
  for (size_t i = 0; valid && i < 3; ++i) {
    int high = hexDigit(digits[2 * i]), low = hexDigit(digits[2 * i + 1]);
    valid = high >= 0 && low >= 0;
    // After a bad digit this value is meaningless, but the loop ends and the throw below discards
    // it.
    channels[i] = high * 16 + low;
  }
  if (!valid) {
    throw std::invalid_argument("not a colour of six hexadecimal digits: \"" + std::string(hex) +
                                "\"");
  }
  return opaque(channels[0], channels[1], channels[2]);
}

void hexColor(Text& text, std::string_view hex) {
  text.fill = parseHexColor(hex);
}
void hexColor(engine::Rect& rect, std::string_view hex) {
  rect.fill = parseHexColor(hex);
}
void hexColor(engine::Circle& circle, std::string_view hex) {
  circle.fill = parseHexColor(hex);
}
void hexColor(engine::Image& image, std::string_view hex) {
  image.fill = parseHexColor(hex);
}

void setHexColor(Text& text, std::string_view hex) {
  hexColor(text, hex);
}
void setHexColor(engine::Rect& rect, std::string_view hex) {
  hexColor(rect, hex);
}
void setHexColor(engine::Circle& circle, std::string_view hex) {
  hexColor(circle, hex);
}
void setHexColor(engine::Image& image, std::string_view hex) {
  hexColor(image, hex);
}

// The group only selects this overload. The colour is parsed once, before the walk, so a malformed
// string throws before any child has changed.
void setHexColor(engine::Group& /*group*/, engine::DisplayObject& object, std::string_view hex) {
  recolour(object, parseHexColor(hex));
}

// ---- Scale and reference points

void setScale(Text& text, double scale) {
  text.xScale = text.yScale = scale;
}
void setScale(engine::Image& image, double scale) {
  image.xScale = image.yScale = scale;
}
void setScale(engine::Group& group, double scale) {
  group.xScale = group.yScale = scale;
}

void setReferencePoint(Text& text, std::string_view point) {
  anchorAt(text, point);
}
void setReferencePoint(engine::Rect& rect, std::string_view point) {
  anchorAt(rect, point);
}
void setReferencePoint(engine::Image& image, std::string_view point) {
  anchorAt(image, point);
}

// ---- Texts

void setText(Text& text, std::string string) {
  text.setText(std::move(string));
}

void setMask(Text& /*text*/, const std::optional<engine::Mask>& /*mask*/) {}

// Copies the text's present wording, size, anchors and scale; setScale and setReferencePoint do
// not pass later changes on to the shadow, so call them first. A text at 100, 50 with shifts 2 and
// 3 gets its shadow at 102, 53. Without a parent neither object is inserted here and the caller
// has to place both.
std::shared_ptr<engine::Text> addShadow(Text& text, double xShift, double yShift,
                                        const std::string& font, int r, int g, int b,
                                        std::optional<double> a, std::optional<double> width,
                                        std::optional<engine::TextAlign> align) {
  auto shadow =
      engine::newText(nullptr, text.text(), text.x + xShift, text.y + yShift, font, text.fontSize(),
                      width.value_or(0), align.value_or(engine::TextAlign::Left));
  shadow->anchorX = text.anchorX;
  shadow->anchorY = text.anchorY;
  shadow->xScale = text.xScale;
  shadow->yScale = text.yScale;
  shadow->fill = {r / 255.0, g / 255.0, b / 255.0, a.value_or(1.0)};
  if (engine::Group* parent = text.parent()) {
    parent->insert(shadow);
    // Inserting again puts the text on top, directly above its shadow.
    parent->insert(parent->shared(&text));
  }
  text.shadow = shadow;
  return shadow;
}

void move(Text& text, double x, double y) {
  // The shifts are taken before the text moves, as they depend on its old place. Going from 100,
  // 50 to 120, 40 takes a shadow at 102, 53 to 122, 43, so its offset stays the same.
  const double dx = x - text.x, dy = y - text.y;
  text.x = x;
  text.y = y;
  if (text.shadow) {
    text.shadow->x += dx;
    text.shadow->y += dy;
  }
}

}  // namespace tinkerloom
