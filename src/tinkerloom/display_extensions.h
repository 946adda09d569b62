// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's own operations on display objects: colours in 0-255 channels or
// six hexadecimal digits, a uniform scale, named reference points, a drop
// shadow for texts and the press lock of the button effects.
//
// Which kind offers which operation is fixed, and the compiler enforces it:
// each operation has overloads for exactly the kinds that offer it, and none
// (or a deleted one) for the rest. Sprites, lines and clipping containers get
// nothing. Image and image rectangle share engine::Image, rectangle and
// rounded rectangle share engine::Rect, and they offer the same operations.
//
// Texts are the one kind with state of their own (the shadow), so an extended
// text is a tinkerloom::Text; a plain engine::Text (a shadow, for one) has no
// operations. Use the constructors below for every object the game draws: they
// attach the press lock, which then shows in the automation dump as
// fields["isLocked"].
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.h"

namespace tinkerloom {

// A text with the game's operations; `shadow` is the text made by addShadow.
class Text : public engine::Text {
 public:
  using engine::Text::Text;
  std::shared_ptr<engine::Text> shadow;
};

// ---- Constructors: the display layer's arguments, the operations attached.
// Call them qualified (tinkerloom::newText): unqualified, argument-dependent
// lookup also finds engine::newText and the call is ambiguous.
// Every kind but texts starts with isLocked false; texts have no flag at all.
std::shared_ptr<engine::Group> newGroup(engine::Group* parent = nullptr);
std::shared_ptr<engine::Rect> newRect(engine::Group* parent, double x, double y, double w,
                                      double h);
std::shared_ptr<engine::RoundedRect> newRoundedRect(engine::Group* parent, double x, double y,
                                                    double w, double h, double cornerRadius);
std::shared_ptr<engine::Circle> newCircle(engine::Group* parent, double x, double y, double radius);
std::shared_ptr<engine::Image> newImage(engine::Group* parent, const std::string& file,
                                        double x = 0, double y = 0);
std::shared_ptr<engine::Image> newImageRect(engine::Group* parent, const std::string& file,
                                            double w, double h);
std::shared_ptr<Text> newText(engine::Group* parent, const std::string& text, double x, double y,
                              const std::string& font, double fontSize, double wrapWidth = 0,
                              engine::TextAlign align = engine::TextAlign::Left);
// An "embossed" text is an ordinary text.
std::shared_ptr<Text> newEmbossedText(engine::Group* parent, const std::string& text, double x,
                                      double y, const std::string& font, double fontSize,
                                      double wrapWidth = 0,
                                      engine::TextAlign align = engine::TextAlign::Left);

// Removes the object from its parent; nullptr is allowed and does nothing.
void remove(engine::DisplayObject* object);

// ---- Press lock (set and cleared by the press effect, read by buttons).
// The flag as stored: absent on texts until someone sets it.
std::optional<bool> lockFlag(const engine::DisplayObject& object);
// True only when the flag is set and true; an absent flag reads as unlocked.
bool isLocked(const engine::DisplayObject& object);
void setLocked(engine::DisplayObject& object, bool locked);

// ---- Recolouring exclusion: set by callers, never by this library.
bool isSkipped(const engine::DisplayObject& object);
void setSkip(engine::DisplayObject& object, bool skip);

// ---- Colours. Channels are 0-255 and become fractions of 255; the fill is
// opaque unless an alpha is given.
void setColor(Text& text, int r, int g, int b);
void setColor(engine::Rect& rect, int r, int g, int b);  // rounded rectangles too
void setColor(engine::Circle& circle, int r, int g, int b);

void setRGBColor(Text& text, int r, int g, int b);
// `a` is on the 0-255 scale as well.
void setTextColor(Text& text, int r, int g, int b, std::optional<int> a = std::nullopt);

// Six hexadecimal digits, either case; every "#" is dropped first. Throws
// std::invalid_argument for anything else. On pictures the fill is a tint.
void hexColor(Text& text, std::string_view hex);
void hexColor(engine::Rect& rect, std::string_view hex);
void hexColor(engine::Circle& circle, std::string_view hex);
void hexColor(engine::Image& image, std::string_view hex);
void setHexColor(Text& text, std::string_view hex);
void setHexColor(engine::Rect& rect, std::string_view hex);
void setHexColor(engine::Circle& circle, std::string_view hex);
void setHexColor(engine::Image& image, std::string_view hex);
// The group form: recolours `object` (usually the group itself) and everything
// below it. An object with skip set is left alone with all it holds; groups are
// descended into; objects that offer no setHexColor are passed over.
void setHexColor(engine::Group& group, engine::DisplayObject& object, std::string_view hex);
void setHexColor(engine::Container&, engine::DisplayObject&, std::string_view) = delete;

// The fill colour six hexadecimal digits stand for, opaque.
engine::Color parseHexColor(std::string_view hex);

// ---- Scale: horizontal and vertical alike.
void setScale(Text& text, double scale);
void setScale(engine::Image& image, double scale);  // images and image rectangles
void setScale(engine::Group& group, double scale);
void setScale(engine::Container&, double) = delete;

// ---- Reference points: "center", "top-left", "top-center", "top-right",
// "center-right", "bottom-right", "bottom-center", "bottom-left",
// "center-left". Any other name leaves the anchor as it was.
void setReferencePoint(Text& text, std::string_view point);
void setReferencePoint(engine::Rect& rect, std::string_view point);  // rounded too
void setReferencePoint(engine::Image& image, std::string_view point);

// ---- Texts only.
void setText(Text& text, std::string string);
// A mask on a text has no effect: the text stays fully visible.
void setMask(Text& text, const std::optional<engine::Mask>& mask);

// A plain text with the same string, the text's font size, anchor and scales,
// at the text's position shifted by (xShift, yShift), in `font`, wrapped at
// `width` with `align` (absent: a single line), filled (r, g, b)/255 with alpha
// `a` as a fraction 0..1 (not 0-255; absent: opaque). It goes into the same
// parent directly below the text and is kept in text.shadow; it does not follow
// later changes of the text, but move() keeps their offset.
std::shared_ptr<engine::Text> addShadow(Text& text, double xShift, double yShift,
                                        const std::string& font, int r, int g, int b,
                                        std::optional<double> a = std::nullopt,
                                        std::optional<double> width = std::nullopt,
                                        std::optional<engine::TextAlign> align = std::nullopt);
// Moves the text to (x, y) and its shadow, if any, by the same distance.
void move(Text& text, double x, double y);

}  // namespace tinkerloom
