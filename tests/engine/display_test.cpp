// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Joins the names in child order. The last child is drawn on top, so with one-letter names "abc"
// means that c covers b and b covers a.
std::string order(const Group& group) {
  std::string names;
  for (const auto& child : group.children()) names += child->name;
  return names;
}

// newRect already puts the rectangle into the parent, which keeps it alive, so callers may ignore
// the returned pointer.
ObjectPtr named(Group& parent, const std::string& name) {
  auto rect = newRect(&parent, 0, 0, 10, 10);
  rect->name = name;
  return rect;
}

TEST(DrawingOrder, InsertPutsOnTopAlsoWhenAlreadyInside) {
  auto group = newGroup();
  auto a = named(*group, "a");
  auto b = named(*group, "b");
  auto c = named(*group, "c");
  EXPECT_EQ(order(*group), "abc");
  // Inserting a present child takes it out of its old place first: "abc" loses a and gains it at
  // the end, "bca".
  group->insert(a);
  EXPECT_EQ(order(*group), "bca");
  group->insert(a);  // already on top: stays there, not doubled
  EXPECT_EQ(order(*group), "bca");
  // The back is the start of the list, so "bca" becomes "cba"; bringing b to the front then gives
  // "cab".
  group->toBack(c.get());
  EXPECT_EQ(order(*group), "cba");
  group->toFront(b.get());
  EXPECT_EQ(order(*group), "cab");
}

TEST(DrawingOrder, InsertingIntoAnotherGroupMovesTheObject) {
  auto first = newGroup();
  auto second = newGroup();
  auto a = named(*first, "a");
  named(*first, "b");
  named(*second, "x");
  second->insert(a);
  EXPECT_EQ(order(*first), "b");
  EXPECT_EQ(order(*second), "xa");
  EXPECT_EQ(a->parent(), second.get());
  EXPECT_FALSE(a->isRemoved());
}

// The index counts in the list without the moved object. Moving a to index 1 of "abc" leaves "bc"
// first and then gives "bac"; counted before the removal, a would have stayed where it was. An
// index past the end, such as 99, means the top.
TEST(DrawingOrder, InsertAtPlacesAndClamps) {
  struct Case {
    size_t index;
    const char* moved;  // which object is inserted at index
    const char* expected;
  };
  const Case cases[] = {
      {0, "new", "nabc"}, {1, "new", "anbc"}, {99, "new", "abcn"},
      {0, "c", "cab"},    {1, "a", "bac"},    {99, "a", "bca"},
  };
  for (const auto& c : cases) {
    auto group = newGroup();
    auto a = named(*group, "a");
    auto b = named(*group, "b");
    auto cc = named(*group, "c");
    ObjectPtr moved;
    if (std::string(c.moved) == "new") {
      // Made without a parent, so that insertAt alone decides its place.
      moved = newRect(nullptr, 0, 0, 1, 1);
      moved->name = "n";
    } else {
      moved = std::string(c.moved) == "a" ? a : cc;
    }
    group->insertAt(c.index, moved);
    EXPECT_EQ(order(*group), c.expected) << "index " << c.index << " object " << c.moved;
  }
}

// If insert took the pointer by reference and erased the entry first, the argument would change
// under it to b, or dangle. The order "ba" shows that a itself was moved.
TEST(DrawingOrder, ReinsertingAChildThroughItsOwnListEntryIsSafe) {
  auto group = newGroup();
  named(*group, "a");
  named(*group, "b");
  // The argument refers into the very list the insert rearranges.
  group->insert(group->children()[0]);
  EXPECT_EQ(order(*group), "ba");
}

// A group inside its own descendant would make a cycle of owning pointers, which is never freed
// and has no root to draw from. The last check shows that the refused insert left the tree as it
// was.
TEST(DrawingOrder, AGroupCannotGoInsideItself) {
  auto outer = newGroup();
  auto inner = newGroup(outer.get());
  EXPECT_THROW(inner->insert(outer), std::invalid_argument);
  EXPECT_THROW(outer->insert(outer), std::invalid_argument);
  EXPECT_EQ(inner->parent(), outer.get());
}

TEST(Removal, OnlyWhatHangsOnTheStageIsOnIt) {
  auto stage = newGroup();
  auto onStage = newGroup(stage.get());
  auto leaf = newRect(onStage.get(), 0, 0, 1, 1);
  auto removed = newGroup(stage.get());
  auto underRemoved = newRect(removed.get(), 0, 0, 1, 1);
  removed->removeSelf();
  auto elsewhere = newGroup();
  auto underElsewhere = newRect(elsewhere.get(), 0, 0, 1, 1);
  struct Case {
    const char* what;
    const DisplayObject* object;
    bool onIt;
  };
  const Case cases[] = {
      {"the stage itself", stage.get(), true},
      {"a group on it", onStage.get(), true},
      {"a leaf two levels down", leaf.get(), true},
      {"a removed group", removed.get(), false},
      {"a leaf of a removed group", underRemoved.get(), false},
      {"a tree of its own", elsewhere.get(), false},
      {"a leaf of a tree of its own", underElsewhere.get(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOnStage(*c.object, *stage), c.onIt) << c.what;
}

TEST(Removal, MarksTheWholeSubtreeAndDetaches) {
  auto root = newGroup();
  auto branch = newGroup(root.get());
  auto leaf = newRect(branch.get(), 0, 0, 1, 1);
  auto sibling = newRect(root.get(), 0, 0, 1, 1);
  branch->removeSelf();
  EXPECT_TRUE(branch->isRemoved());
  EXPECT_TRUE(leaf->isRemoved());
  EXPECT_FALSE(sibling->isRemoved());
  EXPECT_EQ(branch->parent(), nullptr);
  // Just the top of the removed subtree loses its parent. Below it the links stay, so the branch
  // can be put back whole.
  EXPECT_EQ(leaf->parent(), branch.get());
  EXPECT_EQ(root->numChildren(), 1u);
  branch->removeSelf();  // twice: nothing happens
  EXPECT_EQ(root->numChildren(), 1u);
}

TEST(Removal, AnObjectOwnedOnlyByItsParentSurvivesItsOwnRemoval) {
  auto root = newGroup();
  // The temporary shared pointer is gone after this statement, which leaves root as the one owner.
  // Removal then drops the last reference while a method of the object is still running.
  DisplayObject* raw = newRect(root.get(), 0, 0, 1, 1).get();
  raw->removeSelf();  // frees the object at the end; the sanitiser checks the way there
  EXPECT_EQ(root->numChildren(), 0u);
}

// Insertion has to clear the removed mark all the way down, as removal set it, or the leaf would
// stay marked inside a live tree.
TEST(Removal, PuttingARemovedObjectBackRevivesIt) {
  auto root = newGroup();
  auto branch = newGroup(root.get());
  auto leaf = newRect(branch.get(), 0, 0, 1, 1);
  branch->removeSelf();
  root->insert(branch);
  EXPECT_FALSE(branch->isRemoved());
  EXPECT_FALSE(leaf->isRemoved());
}

// The test's pointer outlives the group, so the group's destructor has to clear the child's
// parent; otherwise it would point at freed memory.
TEST(Removal, DestroyingAGroupOrphansChildrenHeldElsewhere) {
  auto leaf = newRect(nullptr, 0, 0, 1, 1);
  {
    auto group = newGroup();
    group->insert(leaf);
  }
  EXPECT_EQ(leaf->parent(), nullptr);
}

// The tolerance absorbs rounding from the sines and cosines of rotated cases.
void expectBounds(const Bounds& got, const Bounds& want, const std::string& what) {
  EXPECT_NEAR(got.xMin, want.xMin, 1e-9) << what;
  EXPECT_NEAR(got.yMin, want.yMin, 1e-9) << what;
  EXPECT_NEAR(got.xMax, want.xMax, 1e-9) << what;
  EXPECT_NEAR(got.yMax, want.yMax, 1e-9) << what;
}

// An object is scaled and turned about its anchor, then placed in its group, which is transformed
// in turn. In the scaled group the centre goes to 10 + 2 * 100 = 210 and 2 * 50 = 100, and the
// half sizes double to 40 and 20, giving 170 to 250 and 80 to 120. A quarter turn swaps the half
// sizes 20 and 10. Mirroring about the left edge gives 60 to 100, with the minimum still below the
// maximum.
TEST(ContentBounds, AnchorsScaleRotationAndNesting) {
  struct Case {
    const char* what;
    double anchorX, anchorY, xScale, yScale, rotation;  // of a 40 x 20 rect at (100, 50)
    double groupX, groupY, groupScale, groupRotation;   // of its parent group
    Bounds expected;
  };
  const Case cases[] = {
      {"centred", 0.5, 0.5, 1, 1, 0, 0, 0, 1, 0, {80, 40, 120, 60}},
      {"top-left anchor", 0, 0, 1, 1, 0, 0, 0, 1, 0, {100, 50, 140, 70}},
      {"bottom-right anchor", 1, 1, 1, 1, 0, 0, 0, 1, 0, {60, 30, 100, 50}},
      {"scaled about the anchor", 0, 0, 2, 0.5, 0, 0, 0, 1, 0, {100, 50, 180, 60}},
      {"mirrored", 0, 0, -1, 1, 0, 0, 0, 1, 0, {60, 50, 100, 70}},
      {"turned a quarter", 0.5, 0.5, 1, 1, 90, 0, 0, 1, 0, {90, 30, 110, 70}},
      {"in a moved group", 0.5, 0.5, 1, 1, 0, 10, -5, 1, 0, {90, 35, 130, 55}},
      {"in a scaled group", 0.5, 0.5, 1, 1, 0, 10, 0, 2, 0, {170, 80, 250, 120}},
      // Rotating the group about its origin takes (100, 50) to (-50, 100).
      {"in a turned group", 0.5, 0.5, 1, 1, 0, 0, 0, 1, 90, {-60, 80, -40, 120}},
  };
  for (const auto& c : cases) {
    auto outer = newGroup();
    auto group = newGroup(outer.get());
    group->x = c.groupX;
    group->y = c.groupY;
    group->xScale = group->yScale = c.groupScale;
    group->rotation = c.groupRotation;
    auto rect = newRect(group.get(), 100, 50, 40, 20);
    rect->anchorX = c.anchorX;
    rect->anchorY = c.anchorY;
    rect->xScale = c.xScale;
    rect->yScale = c.yScale;
    rect->rotation = c.rotation;
    expectBounds(rect->contentBounds(), c.expected, c.what);
    // The outer group has no transform and the rectangle is its sole content, so its bounds have
    // to be the same.
    expectBounds(outer->contentBounds(), c.expected, std::string(c.what) + " (via the group)");
  }
}

TEST(ContentBounds, GroupsSpanTheirChildrenAndIgnoreTheirOwnAnchor) {
  auto group = newGroup();
  group->x = 1000;  // not the children's extent: the group's own position
  newRect(group.get(), 0, 0, 20, 20);
  newCircle(group.get(), 100, 0, 10);
  newGroup(group.get());  // empty: adds no extent at the origin
  // Would shift the bounds by half the width if groups honoured their anchor.
  group->anchorX = 0;
  // From -10, the left edge of the centred rectangle, to 100 + 10, the right edge of the circle.
  EXPECT_DOUBLE_EQ(group->width(), 120);
  EXPECT_DOUBLE_EQ(group->height(), 20);
  expectBounds(group->contentBounds(), {990, -10, 1110, 10}, "group");
  expectBounds(newGroup()->contentBounds(), {0, 0, 0, 0}, "empty group");
}

// The clip is centred on (200, 100): 50 to each side and 25 up and down. The child is far larger
// and must not widen it.
TEST(ContentBounds, ContainerIsItsClipNotItsChildren) {
  auto container = newContainer(nullptr, 100, 50);
  container->x = 200;
  container->y = 100;
  newRect(container.get(), 0, 0, 1000, 1000);
  expectBounds(container->contentBounds(), {150, 75, 250, 125}, "container");
  EXPECT_DOUBLE_EQ(container->width(), 100);
}

// The coordinates given to newLine and append share one space, and the first point becomes the
// line's position. Here (50, 80) lies 40 right of and 60 below the start, which are the width and
// height.
TEST(ContentBounds, LinePointsAreRelativeToTheFirstPoint) {
  auto line = newLine(nullptr, 10, 20, 50, 20);
  line->append(50, 80);
  EXPECT_DOUBLE_EQ(line->x, 10);
  EXPECT_DOUBLE_EQ(line->width(), 40);
  EXPECT_DOUBLE_EQ(line->height(), 60);
  expectBounds(line->contentBounds(), {10, 20, 50, 80}, "line");
  line->x = 0;  // moving the line moves every point
  expectBounds(line->contentBounds(), {0, 20, 40, 80}, "moved line");
}

// Turned by 90 degrees, the bar covers -5 to 5 across and -50 to 50 down, so (0, 45) hits and (45,
// 0) misses. For the circle, 7² + 7² = 98 is within 10² = 100, while 9² + 9² = 162 is not.
TEST(HitShape, RotationAndRoundnessAreRespected) {
  auto rect = newRect(nullptr, 0, 0, 100, 10);
  rect->rotation = 90;
  EXPECT_TRUE(rect->containsContentPoint(0, 45));
  EXPECT_FALSE(rect->containsContentPoint(45, 0));

  auto circle = newCircle(nullptr, 0, 0, 10);
  EXPECT_TRUE(circle->containsContentPoint(7, 7));
  EXPECT_FALSE(circle->containsContentPoint(9, 9));  // inside the box, outside the disc

  auto flat = newRect(nullptr, 0, 0, 10, 10);
  flat->yScale = 0;  // no area: no hit, no division by zero
  EXPECT_FALSE(flat->containsContentPoint(0, 0));
}

// A turned child under an unevenly scaled group is sheared, so the way back needs the inverse of
// the whole matrix; undoing one summed angle and one scale would not return to (3, -4).
TEST(Transforms, ContentAndLocalCoordinatesRoundTrip) {
  auto group = newGroup();
  group->x = 30;
  group->rotation = 30;
  group->xScale = 2;
  auto rect = newRect(group.get(), 5, 7, 10, 10);
  rect->rotation = -70;
  rect->yScale = 0.5;
  auto [cx, cy] = rect->localToContent(3, -4);
  auto [lx, ly] = rect->contentToLocal(cx, cy);
  EXPECT_NEAR(lx, 3, 1e-9);
  EXPECT_NEAR(ly, -4, 1e-9);
}

// numericProperty gives a pointer straight into the object, so a write through it changes the
// field itself, and null where there is no such number to change. Mask names therefore work only
// while a mask is set.
TEST(Properties, TweenableNamesReachTheRightFields) {
  auto rect = newRect(nullptr, 0, 0, 10, 10);
  EXPECT_EQ(rect->numericProperty("maskX"), nullptr);  // no mask yet
  EXPECT_EQ(rect->numericProperty("nonsense"), nullptr);
  rect->mask = Mask{"images/mask.png"};
  *rect->numericProperty("maskX") = 12;
  *rect->numericProperty("maskScaleY") = 3;
  *rect->numericProperty("fillAngle") = 9;
  *rect->numericProperty("width") = 44;
  EXPECT_DOUBLE_EQ(rect->mask->x, 12);
  EXPECT_DOUBLE_EQ(rect->mask->yScale, 3);
  EXPECT_DOUBLE_EQ(rect->fillEffect.angle, 9);
  EXPECT_DOUBLE_EQ(rect->width(), 44);

  auto circle = newCircle(nullptr, 0, 0, 5);
  *circle->numericProperty("radius") = 8;
  EXPECT_DOUBLE_EQ(circle->width(), 16);
  EXPECT_EQ(circle->numericProperty("width"), nullptr);  // follows the radius

  // Sizes that are derived cannot be tweened; a stored one can.
  EXPECT_EQ(newGroup()->numericProperty("width"), nullptr);
  EXPECT_EQ(newLine(nullptr, 0, 0, 1, 1)->numericProperty("height"), nullptr);
  EXPECT_NE(newContainer(nullptr, 5, 5)->numericProperty("height"), nullptr);
}

class TextMeasuring : public ::testing::Test {
 protected:
  // The measurer is global, and one test installs a lambda that refers to its own local counter.
  // Left in place, it would be called after that counter is gone.
  void TearDown() override { setTextMeasurer(nullptr); }
};

// Characters are counted as code points, not bytes. A wrapped text reports the wrap width, 95,
// rather than the 90 its longest line fills, and an empty text is still one line high.
TEST_F(TextMeasuring, EstimateCountsCharactersAndLines) {
  struct Case {
    const char* text;
    double wrapWidth;
    double width, height;  // at size 20: 10 a character, 24 a line
  };
  const Case cases[] = {
      {"Hello", 0, 50, 24},
      {"Привет", 0, 60, 24},  // six letters, twelve bytes
      {"ab\nlonger", 0, 60, 48},
      {"aaaa bbbb cccc", 95, 95, 48},  // "aaaa bbbb" fits in 90, "cccc" wraps
      {"", 0, 0, 24},
  };
  for (const auto& c : cases) {
    auto text = newText(nullptr, c.text, 0, 0, "Neucha", 20, c.wrapWidth);
    EXPECT_DOUBLE_EQ(text->width(), c.width) << c.text;
    EXPECT_DOUBLE_EQ(text->height(), c.height) << c.text;
  }
}

// The estimate is half the font size for a character: 4 at size 10 make 20, 8 at size 20 make 80,
// and 8 at size 5 make 20 again.
TEST_F(TextMeasuring, ChangesAndANewMeasurerAreSeen) {
  auto text = newText(nullptr, "abcd", 0, 0, "Neucha", 10);
  EXPECT_DOUBLE_EQ(text->width(), 20);
  text->setText("abcdefgh");
  EXPECT_DOUBLE_EQ(text->width(), 40);
  text->setFontSize(20);
  EXPECT_DOUBLE_EQ(text->width(), 80);
  *text->numericProperty("size") = 5;
  // The size was written through the pointer, past setFontSize, so the text has to be told before
  // it can give a new width.
  text->propertyChanged("size");
  EXPECT_DOUBLE_EQ(text->width(), 20);

  int calls = 0;
  setTextMeasurer([&](const Text& t) {
    ++calls;
    return TextSize{t.fontSize() * 100, 7};
  });
  EXPECT_DOUBLE_EQ(text->width(), 500);  // the cached estimate is dropped
  EXPECT_DOUBLE_EQ(text->height(), 7);
  EXPECT_EQ(calls, 1);  // and the new size is cached
}

TEST(Images, NaturalSizeComesFromTheSizer) {
  // With no sizer installed the natural size is unknown and counts as 0, just as for a file the
  // sizer does not know.
  EXPECT_DOUBLE_EQ(newImage(nullptr, "images/a.png")->width(), 0);
  setImageSizer([](const std::string& file) -> std::optional<std::pair<double, double>> {
    if (file == "images/a.png") return std::pair{64.0, 32.0};
    return std::nullopt;
  });
  auto image = newImage(nullptr, "images/a.png", 5, 6);
  EXPECT_DOUBLE_EQ(image->width(), 64);
  EXPECT_DOUBLE_EQ(image->height(), 32);
  EXPECT_DOUBLE_EQ(image->x, 5);
  EXPECT_DOUBLE_EQ(newImage(nullptr, "images/missing.png")->height(), 0);
  // The sizer is global too, and the first check above relies on finding none.
  setImageSizer(nullptr);
}

// The frames are 10, 11, 12 and 13 wide, so a sprite's width tells which one it shows.
std::shared_ptr<const SpriteSheet> fourFrameSheet() {
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->file = "images/sheet.png";
  for (int i = 0; i < 4; ++i) sheet->frames.push_back({i * 10.0, 0, 10.0 + i, 20});
  return sheet;
}

// Sheet frames are numbered from 1, and the first sequence is chosen at the start. "still" begins
// at frame 3, which is 12 wide. The frame list of "listed" takes the place of its start and count,
// so its frames 1 and 2 are sheet frames 4 and 2.
TEST(Sprites, SequencesPickSheetFrames) {
  SpriteSequence still{"still", 3, 1, {}, 0, 0};
  SpriteSequence listed{"listed", 1, 1, {4, 2}, 0, 0};
  auto sprite = newSprite(nullptr, fourFrameSheet(), {still, listed});
  EXPECT_EQ(sprite->sequence(), "still");
  EXPECT_EQ(sprite->sheetFrame(), 3);
  EXPECT_DOUBLE_EQ(sprite->width(), 12);
  EXPECT_TRUE(sprite->setSequence("listed"));
  EXPECT_EQ(sprite->sheetFrame(), 4);
  sprite->setFrame(2);
  EXPECT_EQ(sprite->sheetFrame(), 2);
  EXPECT_DOUBLE_EQ(sprite->width(), 11);
  sprite->setFrame(9);  // clamped to the sequence
  EXPECT_EQ(sprite->sheetFrame(), 2);
  EXPECT_FALSE(sprite->setSequence("unknown"));
  EXPECT_EQ(sprite->sequence(), "listed");
}

// Four frames in 400 ms last 100 ms each, so 250 ms falls in the third. At 550 ms the single run
// is over and stays on frame 4, while the endless one is 150 ms into its second round, on frame 2.
TEST(Sprites, AnimationLoopsOrStopsOnItsLastFrame) {
  SpriteSequence once{"once", 1, 4, {}, 400, 1};
  SpriteSequence forever{"forever", 1, 4, {}, 400, 0};
  auto sprite = newSprite(nullptr, fourFrameSheet(), {once, forever});
  sprite->play();
  sprite->advanceAnimation(250);
  EXPECT_EQ(sprite->frameInSequence(), 3);
  sprite->advanceAnimation(300);
  EXPECT_EQ(sprite->frameInSequence(), 4);
  EXPECT_FALSE(sprite->isPlaying());

  sprite->setSequence("forever");
  sprite->play();
  sprite->advanceAnimation(550);
  EXPECT_EQ(sprite->frameInSequence(), 2);
  EXPECT_TRUE(sprite->isPlaying());
}

TEST(Sprites, NoSequencesMeansTheWholeSheet) {
  auto sprite = newSprite(nullptr, fourFrameSheet(), {});
  sprite->setFrame(4);
  EXPECT_EQ(sprite->sheetFrame(), 4);
}

TEST(Listeners, FirstListenerAloneAndRemoval) {
  auto rect = newRect(nullptr, 0, 0, 10, 10);
  std::vector<int> calls;
  // A listener that returns false lets the touch go on to the next. dispatchTouch thus calls 1 and
  // 2, while the first-only dispatch calls 1 and reports its false.
  int first = rect->addTouchListener([&](TouchEvent&) { return calls.push_back(1), false; });
  rect->addTouchListener([&](TouchEvent&) { return calls.push_back(2), true; });
  TouchEvent event;
  EXPECT_TRUE(rect->dispatchTouch(event));
  EXPECT_FALSE(rect->dispatchToFirstTouchListener(event));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  rect->removeTouchListener(first);
  calls.clear();
  EXPECT_TRUE(rect->dispatchToFirstTouchListener(event));
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

}  // namespace
}  // namespace engine
