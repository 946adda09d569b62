// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/display_extensions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tinkerloom {
namespace {

// ---- Which kind offers which operation, checked by the compiler.

template <typename T>
concept HasSetColor = requires(T& o) {
  // A requires-expression only checks that the call would compile; nothing is executed. If no
  // overload accepts T, the concept is simply false instead of a build error.
  setColor(o, 1, 2, 3);
};
template <typename T>
concept HasSetRGBColor = requires(T& o) {
  setRGBColor(o, 1, 2, 3);
};
template <typename T>
concept HasHexColor = requires(T& o) {
  hexColor(o, "FFFFFF");
};
template <typename T>
concept HasSetHexColor = requires(T& o) {
  setHexColor(o, "FFFFFF");
};
template <typename T>
concept HasGroupSetHexColor = requires(T& o, engine::DisplayObject& child) {
  // The group form takes a second object, the one where recolouring starts, which sets it apart
  // from the two-argument form above.
  setHexColor(o, child, "FFFFFF");
};
template <typename T>
concept HasSetScale = requires(T& o) {
  setScale(o, 2.0);
};
template <typename T>
concept HasTextOperations = requires(T& o) {
  // All five calls must compile for the concept to hold. Its negation therefore proves that at
  // least one is missing, not that each of them is.
  setText(o, "x");
  setTextColor(o, 1, 2, 3);
  addShadow(o, 1, 1, "Neucha", 0, 0, 0);
  move(o, 1, 1);
  setMask(o, std::nullopt);
};
template <typename T>
concept HasSetReferencePoint = requires(T& o) {
  setReferencePoint(o, "center");
};

// text, rectangle, circle, rounded rectangle, image rectangle and image, group.
static_assert(HasSetColor<Text> && HasSetColor<engine::Rect> && HasSetColor<engine::Circle> &&
              HasSetColor<engine::RoundedRect>);
// Images can be coloured through hex strings but not through channel values, so the two families
// of overloads must stay separate.
static_assert(!HasSetColor<engine::Image> && !HasSetColor<engine::Group>);

static_assert(HasSetRGBColor<Text>);
static_assert(!HasSetRGBColor<engine::Rect> && !HasSetRGBColor<engine::Circle> &&
              !HasSetRGBColor<engine::Image> && !HasSetRGBColor<engine::Group>);

static_assert(HasHexColor<Text> && HasHexColor<engine::Rect> && HasHexColor<engine::Circle> &&
              HasHexColor<engine::RoundedRect> && HasHexColor<engine::Image>);
static_assert(!HasHexColor<engine::Group>);

static_assert(HasSetHexColor<Text> && HasSetHexColor<engine::Rect> &&
              HasSetHexColor<engine::Circle> && HasSetHexColor<engine::Image>);
static_assert(!HasSetHexColor<engine::Group> && HasGroupSetHexColor<engine::Group>);
// A general container or a plain shape must not match the group overload.
static_assert(!HasGroupSetHexColor<engine::Rect> && !HasGroupSetHexColor<engine::Container>);

static_assert(HasSetScale<Text> && HasSetScale<engine::Image> && HasSetScale<engine::Group>);
// Shapes have no setScale, although the fields xScale and yScale exist on display objects.
static_assert(!HasSetScale<engine::Rect> && !HasSetScale<engine::Circle> &&
              !HasSetScale<engine::RoundedRect>);

static_assert(HasTextOperations<Text>);
static_assert(!HasTextOperations<engine::Rect> && !HasTextOperations<engine::Image> &&
              !HasTextOperations<engine::Group>);

static_assert(HasSetReferencePoint<Text> && HasSetReferencePoint<engine::Rect> &&
              HasSetReferencePoint<engine::RoundedRect> && HasSetReferencePoint<engine::Image>);
// A circle has no reference point operation, unlike the other shapes, so an overload for all
// shapes would break the build here.
static_assert(!HasSetReferencePoint<engine::Circle> && !HasSetReferencePoint<engine::Group>);

// Sprites, lines, clipping containers and plain texts (shadows) get nothing.
template <typename T>
concept HasAnyExtension =
    HasSetColor<T> || HasSetRGBColor<T> || HasHexColor<T> || HasSetHexColor<T> ||
    HasGroupSetHexColor<T> || HasSetScale<T> || HasTextOperations<T> || HasSetReferencePoint<T>;
// engine::Text must stay without extensions while this namespace's Text has them. Shadows rely on
// that difference to escape recolouring.
static_assert(!HasAnyExtension<engine::Sprite> && !HasAnyExtension<engine::Line> &&
              !HasAnyExtension<engine::Container> && !HasAnyExtension<engine::Text>);

// ---- Colours

void expectColor(const engine::Color& actual, const engine::Color& expected) {
  // EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place, so a channel computed
  // in a slightly different way still matches.
  EXPECT_DOUBLE_EQ(actual.r, expected.r);
  EXPECT_DOUBLE_EQ(actual.g, expected.g);
  EXPECT_DOUBLE_EQ(actual.b, expected.b);
  EXPECT_DOUBLE_EQ(actual.a, expected.a);
}

// FFA600 splits into FF = 255, A6 = 166 and 00 = 0; divided by 255 that is 1, 166/255 and 0.
const engine::Color kOrange{1.0, 166 / 255.0, 0.0, 1.0};

TEST(HexColor, SpellingsOfOneColourGiveTheSameFill) {
  // Case does not matter, and a "#" is dropped wherever it stands: "FF#A6#00" also leaves FFA600.
  for (const char* hex : {"FFA600", "#FFA600", "ffa600", "#ffA600", "FF#A6#00"}) {
    SCOPED_TRACE(hex);
    auto rect = tinkerloom::newRect(nullptr, 0, 0, 10, 10);
    rect->fill.a = 0.5;  // an earlier translucent fill does not survive
    setHexColor(*rect, hex);
    expectColor(rect->fill, kOrange);
  }
}

TEST(HexColor, EveryKindThatOffersItTakesTheFill) {
  auto group = tinkerloom::newGroup();
  auto text = tinkerloom::newText(group.get(), "word", 0, 0, "Neucha", 20);
  auto image = tinkerloom::newImage(group.get(), "images/a.png");
  auto imageRect = tinkerloom::newImageRect(group.get(), "images/b.png", 10, 10);
  auto circle = tinkerloom::newCircle(group.get(), 0, 0, 5);
  auto rounded = tinkerloom::newRoundedRect(group.get(), 0, 0, 10, 10, 2);
  hexColor(*text, "FFA600");
  hexColor(*image, "FFA600");
  setHexColor(*imageRect, "#FFA600");
  setHexColor(*circle, "ffa600");
  hexColor(*rounded, "FFA600");
  // The list upcasts the different types to their common base so that one loop can check them all.
  for (const engine::DisplayObject* object : std::vector<engine::DisplayObject*>{
           text.get(), image.get(), imageRect.get(), circle.get(), rounded.get()}) {
    expectColor(object->fill, kOrange);
  }
}

TEST(HexColor, MalformedDigitsAreRejected) {
  auto rect = tinkerloom::newRect(nullptr, 0, 0, 10, 10);
  // After "#" is dropped exactly six hex digits must remain. The cases leave none, five, seven, a
  // letter beyond F, none again, and a space among the digits.
  for (const char* hex : {"", "FFA60", "FFA6000", "GGA600", "#", "FF A600"}) {
    SCOPED_TRACE(hex);
    EXPECT_THROW(setHexColor(*rect, hex), std::invalid_argument);
  }
  // The fill is still the opaque white of a new rectangle, so bad input must be rejected before
  // any channel is written.
  expectColor(rect->fill, {1, 1, 1, 1});
}

TEST(ChannelColors, AlphaIsOnTheSameScaleAndOpaqueWhenAbsent) {
  auto text = tinkerloom::newText(nullptr, "word", 0, 0, "Neucha", 20);
  // Alpha goes through the same division as the colours: 128 becomes 128/255, about 0.5.
  setTextColor(*text, 255, 0, 0, 128);
  expectColor(text->fill, {1, 0, 0, 128 / 255.0});
  setTextColor(*text, 255, 0, 0);
  expectColor(text->fill, {1, 0, 0, 1});

  // Alpha is first brought to 0 so that the check below proves setRGBColor writes it back to 1.
  // The channels become 51/255 = 0.2, 102/255 = 0.4 and 1.
  setTextColor(*text, 0, 0, 0, 0);
  setRGBColor(*text, 51, 102, 255);
  expectColor(text->fill, {0.2, 0.4, 1, 1});

  auto circle = tinkerloom::newCircle(nullptr, 0, 0, 5);
  circle->fill.a = 0.3;
  setColor(*circle, 0, 255, 51);
  expectColor(circle->fill, {0, 1, 0.2, 1});
}

// ---- Recolouring a group

struct RecolourFixture : ::testing::Test {
  // The tree is group > text, image, line, inner, and inner > rect. Members are built in this
  // order, so each parent exists before its children are inserted.
  std::shared_ptr<engine::Group> group = tinkerloom::newGroup();
  std::shared_ptr<Text> text = tinkerloom::newText(group.get(), "word", 0, 0, "Neucha", 20);
  std::shared_ptr<engine::Image> image = tinkerloom::newImage(group.get(), "images/a.png");
  std::shared_ptr<engine::Line> line = engine::newLine(group.get(), 0, 0, 10, 10);
  std::shared_ptr<engine::Group> inner = tinkerloom::newGroup(group.get());
  std::shared_ptr<engine::Rect> rect = tinkerloom::newRect(inner.get(), 0, 0, 10, 10);
  const engine::Color untouched{0.1, 0.2, 0.3, 1};

  void SetUp() override {
    // The starting colour differs from both white and orange, so an object that was passed over
    // can be told from one that was reset.
    for (engine::DisplayObject* object :
         std::vector<engine::DisplayObject*>{text.get(), image.get(), line.get(), rect.get()}) {
      object->fill = untouched;
    }
  }
};

TEST_F(RecolourFixture, ReachesEveryKindThatOffersItAndPassesOverTheRest) {
  // Giving the group as both arguments starts the walk at the group itself. The rectangle sits one
  // level deeper, so its colour proves that nested groups are entered.
  setHexColor(*group, *group, "FFA600");
  expectColor(text->fill, kOrange);
  expectColor(image->fill, kOrange);
  expectColor(rect->fill, kOrange);
  expectColor(line->fill, untouched);
}

TEST_F(RecolourFixture, ASkippedChildKeepsItsColourWithEverythingBelowIt) {
  // The mark is on the inner group only. The rectangle carries none itself and keeps its colour
  // because the walk does not go below a skipped object.
  setSkip(*inner, true);
  setSkip(*image, true);
  setHexColor(*group, *group, "FFA600");
  expectColor(text->fill, kOrange);
  expectColor(image->fill, untouched);
  expectColor(rect->fill, untouched);
}

TEST_F(RecolourFixture, ASkippedStartingObjectChangesNothing) {
  // The mark is tested on the starting object as well as on children, so nothing is recoloured at
  // all.
  setSkip(*group, true);
  setHexColor(*group, *group, "FFA600");
  expectColor(text->fill, untouched);
  expectColor(rect->fill, untouched);
}

TEST_F(RecolourFixture, AShadowIsAPlainTextAndIsPassedOver) {
  // The shadow becomes a child of the same group, so the walk does meet it; its type, not its
  // place, keeps its black at alpha 0.8.
  auto shadow = addShadow(*text, 2, 2, "Neucha", 0, 0, 0, 0.8);
  setHexColor(*group, *group, "FFA600");
  expectColor(text->fill, kOrange);
  expectColor(shadow->fill, {0, 0, 0, 0.8});
}

TEST_F(RecolourFixture, ASingleObjectCanBeRecolouredThroughTheGroupForm) {
  // Starting at a leaf limits the change to that object, and its siblings elsewhere in the tree
  // are not visited.
  setHexColor(*group, *rect, "FFA600");
  expectColor(rect->fill, kOrange);
  expectColor(text->fill, untouched);
}

// ---- Shadows

TEST(Shadow, LiesBelowTheTextAtItsOffsetAndMovesWithIt) {
  auto group = tinkerloom::newGroup();
  // Rectangles on both sides of the text make the change in drawing order visible further down.
  auto before = tinkerloom::newRect(group.get(), 0, 0, 10, 10);
  auto text = tinkerloom::newText(group.get(), "Level", 100, 50, "Neucha", 32);
  auto after = tinkerloom::newRect(group.get(), 0, 0, 10, 10);
  // Anchor and scale are set before addShadow() because the shadow takes them over at creation.
  setReferencePoint(*text, "center-left");
  setScale(*text, 1.5);

  auto shadow = addShadow(*text, 2, 2, "PTSansCaptionBold", 0, 0, 0, 0.8);
  ASSERT_EQ(text->shadow, shadow);
  EXPECT_EQ(shadow->parent(), group.get());
  // The shadow sits at the text's position plus the offset: 100 + 2 and 50 + 2.
  EXPECT_DOUBLE_EQ(shadow->x, 102);
  EXPECT_DOUBLE_EQ(shadow->y, 52);
  expectColor(shadow->fill, {0, 0, 0, 0.8});
  EXPECT_EQ(shadow->text(), "Level");
  EXPECT_EQ(shadow->font(), "PTSansCaptionBold");
  EXPECT_DOUBLE_EQ(shadow->fontSize(), 32);
  EXPECT_DOUBLE_EQ(shadow->anchorX, 0);
  EXPECT_DOUBLE_EQ(shadow->anchorY, 0.5);
  EXPECT_DOUBLE_EQ(shadow->xScale, 1.5);
  EXPECT_DOUBLE_EQ(shadow->yScale, 1.5);
  // Without a width argument the shadow does not wrap.
  EXPECT_EQ(shadow->wrapWidth(), 0);

  // The text sits directly above its shadow, at the top of the group.
  const auto& children = group->children();
  // The order was before, text, after. Adding the shadow puts it on top and then raises the text
  // above it, giving before, after, shadow, text.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0], before);
  EXPECT_EQ(children[1], after);
  EXPECT_EQ(children[2], shadow);
  EXPECT_EQ(children[3], text);

  // move() reapplies the stored offset, so the shadow lands at 200 + 2 and 80 + 2. Later movement
  // of a text with a shadow has to go through it.
  move(*text, 200, 80);
  EXPECT_DOUBLE_EQ(text->x, 200);
  EXPECT_DOUBLE_EQ(text->y, 80);
  EXPECT_DOUBLE_EQ(shadow->x, 202);
  EXPECT_DOUBLE_EQ(shadow->y, 82);
}

TEST(Shadow, IsOpaqueWithoutAlphaAndDoesNotFollowLaterChanges) {
  auto text = tinkerloom::newText(nullptr, "old", 10, 10, "Neucha", 20);
  // The text has no parent, so its shadow gets none either. Alpha is given as nullopt, which means
  // opaque, and 300 is the wrap width.
  auto shadow = addShadow(*text, -1, 3, "Neucha", 255, 255, 255, std::nullopt, 300.0,
                          engine::TextAlign::Center);
  EXPECT_EQ(shadow->parent(), nullptr);
  expectColor(shadow->fill, {1, 1, 1, 1});
  EXPECT_DOUBLE_EQ(shadow->wrapWidth(), 300);
  EXPECT_EQ(shadow->align(), engine::TextAlign::Center);

  // Only the position is kept in step. After a change of wording, colour or scale the shadow stays
  // as it was created.
  setText(*text, "new");
  setTextColor(*text, 255, 0, 0);
  setScale(*text, 2);
  EXPECT_EQ(shadow->text(), "old");
  expectColor(shadow->fill, {1, 1, 1, 1});
  EXPECT_DOUBLE_EQ(shadow->xScale, 1);
}

TEST(Move, WithoutShadowMovesTheTextAlone) {
  auto text = tinkerloom::newText(nullptr, "word", 10, 10, "Neucha", 20);
  // A text without a shadow is a valid argument, and negative coordinates are taken as they are.
  move(*text, -5, 7);
  EXPECT_DOUBLE_EQ(text->x, -5);
  EXPECT_DOUBLE_EQ(text->y, 7);
}

// ---- Reference points, scale, mask

struct PointCase {
  const char* name;
  double anchorX, anchorY;
};

TEST(ReferencePoint, EachNamedPointSetsItsAnchor) {
  // An anchor runs from 0 to 1, left to right and top to bottom, so "bottom-center" is (0.5, 1).
  const PointCase cases[] = {
      {"center", 0.5, 0.5},      {"top-left", 0, 0},       {"top-center", 0.5, 0},
      {"top-right", 1, 0},       {"center-right", 1, 0.5}, {"bottom-right", 1, 1},
      {"bottom-center", 0.5, 1}, {"bottom-left", 0, 1},    {"center-left", 0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = tinkerloom::newImageRect(nullptr, "images/a.png", 10, 10);
    // 0.25 is not a result of any case, so an axis that was left unset would show up.
    image->anchorX = image->anchorY = 0.25;
    setReferencePoint(*image, c.name);
    EXPECT_DOUBLE_EQ(image->anchorX, c.anchorX);
    EXPECT_DOUBLE_EQ(image->anchorY, c.anchorY);
  }
}

TEST(ReferencePoint, AnUnknownPointLeavesTheAnchor) {
  auto rect = tinkerloom::newRect(nullptr, 0, 0, 10, 10);
  setReferencePoint(*rect, "bottom-left");
  // Names must match exactly: capitals, a missing hyphen or a trailing space make them unknown.
  // "center " would give 0.5 if it were trimmed, but the anchor stays at (0, 1) and nothing is
  // thrown.
  for (const char* name : {"", "middle", "Bottom-Left", "bottomleft", "center "}) {
    setReferencePoint(*rect, name);
    EXPECT_DOUBLE_EQ(rect->anchorX, 0);
    EXPECT_DOUBLE_EQ(rect->anchorY, 1);
  }
}

TEST(Scale, SetsBothAxes) {
  auto group = tinkerloom::newGroup();
  // The axes start unequal, so the check shows that the factor replaces the old scales and does
  // not multiply them.
  group->xScale = 3;
  setScale(*group, 0.5);
  EXPECT_DOUBLE_EQ(group->xScale, 0.5);
  EXPECT_DOUBLE_EQ(group->yScale, 0.5);
}

TEST(Mask, OnATextHasNoEffect) {
  auto text = tinkerloom::newText(nullptr, "word", 0, 0, "Neucha", 20);
  // The call is accepted but leaves the mask unset, and it must not hide the text or change its
  // alpha.
  setMask(*text, engine::Mask{"images/logo_mask2.png", -510, 0});
  EXPECT_FALSE(text->mask.has_value());
  EXPECT_DOUBLE_EQ(text->alpha, 1);
  EXPECT_TRUE(text->isVisible);
}

// ---- Press lock and constructors

TEST(PressLock, EveryKindButTextsStartsUnlockedAndTextsHaveNoFlag) {
  auto group = tinkerloom::newGroup();
  const std::vector<engine::ObjectPtr> unlockedKinds{
      group,
      tinkerloom::newRect(nullptr, 0, 0, 10, 10),
      tinkerloom::newRoundedRect(nullptr, 0, 0, 10, 10, 3),
      tinkerloom::newCircle(nullptr, 0, 0, 5),
      tinkerloom::newImage(nullptr, "images/a.png"),
      tinkerloom::newImageRect(nullptr, "images/a.png", 10, 10),
  };
  for (const auto& object : unlockedKinds) {
    SCOPED_TRACE(engine::kindName(object->kind()));
    // lockFlag() distinguishes "unlocked" (false) from "has no flag" (nullopt), while isLocked()
    // reports false for both.
    EXPECT_EQ(lockFlag(*object), false);
    EXPECT_EQ(object->fields.at("isLocked"), false);  // shown by the dump
  }

  for (auto text : {tinkerloom::newText(nullptr, "a", 0, 0, "Neucha", 20),
                    tinkerloom::newEmbossedText(nullptr, "b", 0, 0, "Neucha", 20)}) {
    EXPECT_EQ(lockFlag(*text), std::nullopt);
    EXPECT_FALSE(text->fields.contains("isLocked"));
    EXPECT_FALSE(isLocked(*text));
    // Locking a text creates the flag it did not have, so a text can be locked explicitly although
    // it starts without one.
    setLocked(*text, true);
    EXPECT_TRUE(isLocked(*text));
  }
}

TEST(Constructors, TakeTheDisplayLayersArgumentsAndInsertIntoTheParent) {
  auto parent = tinkerloom::newGroup();
  auto group = tinkerloom::newGroup(parent.get());
  auto text = tinkerloom::newText(parent.get(), "word", 12, 34, "Neucha", 28, 200,
                                  engine::TextAlign::Right);
  auto rounded = tinkerloom::newRoundedRect(parent.get(), 5, 6, 70, 80, 9);
  EXPECT_EQ(group->parent(), parent.get());
  EXPECT_EQ(group->numChildren(), 0u);
  EXPECT_EQ(text->parent(), parent.get());
  EXPECT_DOUBLE_EQ(text->x, 12);
  EXPECT_DOUBLE_EQ(text->y, 34);
  EXPECT_DOUBLE_EQ(text->wrapWidth(), 200);
  EXPECT_EQ(text->align(), engine::TextAlign::Right);
  EXPECT_EQ(text->kind(), engine::Kind::Text);
  EXPECT_DOUBLE_EQ(rounded->cornerRadius, 9);
  EXPECT_DOUBLE_EQ(rounded->width(), 70);
  // Children are counted from zero in order of creation: the group is 0, the text 1 and the
  // rounded rectangle 2.
  EXPECT_EQ(parent->child(2), rounded.get());
}

TEST(Remove, DetachesTheObjectAndAcceptsNothing) {
  auto parent = tinkerloom::newGroup();
  auto rect = tinkerloom::newRect(parent.get(), 0, 0, 10, 10);
  // The test's shared pointer keeps the rectangle alive after it leaves its parent, which allows
  // its state to be read and remove() to be called on it again.
  remove(rect.get());
  EXPECT_EQ(parent->numChildren(), 0u);
  EXPECT_TRUE(rect->isRemoved());
  remove(nullptr);
  remove(rect.get());  // twice is harmless
}

}  // namespace
}  // namespace tinkerloom
