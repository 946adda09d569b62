// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/sprite_sheets.h"

#include <gtest/gtest.h>

namespace {

namespace sheets = boards::sheets;

struct FrameCase {
  const sheets::SheetModule& (*sheet)();
  const char* name;
  int index;
  double x, y, w, h;
};

// The pictures are drawn to these tables; a frame out of place cuts the wrong picture.
const FrameCase kFrames[] = {
    {sheets::buttons, "broken-button", 1, 253, 95, 249, 91},
    {sheets::buttons, "def-button", 2, 2, 95, 249, 91},
    {sheets::buttons, "error-button", 3, 253, 2, 249, 91},
    {sheets::buttons, "selected-button", 4, 2, 2, 249, 91},
    {sheets::stone, "stone-bro", 1, 2, 109, 246, 105},
    {sheets::stone, "stone-def", 2, 2, 2, 246, 105},
    {sheets::icons, "life-1", 1, 0, 0, 36, 36},
    {sheets::icons, "life-4", 4, 108, 0, 36, 36},
    {sheets::icons, "life-5", 5, 0, 36, 36, 36},
    {sheets::icons, "scores", 6, 36, 36, 36, 36},
    {sheets::icons, "screen-x1", 7, 72, 36, 36, 36},
    {sheets::icons, "screen-x3", 9, 0, 72, 36, 36},
    {sheets::icons, "screen-x5", 11, 72, 72, 36, 36},
    {sheets::icons, "stopwatch", 12, 108, 72, 36, 36},
    {sheets::switch_, "switch-off-en", 1, 2, 209, 157, 67},
    {sheets::switch_, "switch-off-ru", 2, 2, 140, 157, 67},
    {sheets::switch_, "switch-on-en", 3, 2, 71, 157, 67},
    {sheets::switch_, "switch-on-ru", 4, 2, 2, 157, 67},
};

TEST(SpriteSheets, NamedFramesSitWhereThePicturesHaveThem) {
  for (const auto& c : kFrames) {
    const auto& sheet = c.sheet();
    ASSERT_EQ(sheet.getFrameIndex(c.name), c.index) << c.name;
    // Index 11 sits at 10 in the vector. The icons stand four to a row and are 36 wide, so that is
    // column 2 of row 2, counted from 0, and x and y are both 72.
    const engine::SpriteFrame& frame = sheet.getSheet().frames.at(c.index - 1);
    EXPECT_EQ(frame.x, c.x) << c.name;
    EXPECT_EQ(frame.y, c.y) << c.name;
    EXPECT_EQ(frame.width, c.w) << c.name;
    EXPECT_EQ(frame.height, c.h) << c.name;
  }
  EXPECT_EQ(sheets::icons().getSheet().frames.size(), 12u);
  // 0 is free to mean an unknown name, as real indices start at 1.
  EXPECT_EQ(sheets::stone().getFrameIndex("stone-new"), 0);
}

TEST(SpriteSheets, TheDoubleSizePictureKeepsThePlainTable) {
  struct Case {
    const sheets::SheetModule& sheet;
    double width, height;
    const char* file;
  };
  const Case cases[] = {
      {sheets::buttons(), 504, 188, "images/buttons@2x.png"},
      {sheets::stone(), 250, 216, "images/stone@2x.png"},
      {sheets::icons(), 144, 108, "images/icons@2x.png"},
      {sheets::switch_(), 161, 278, "images/switch@2x.png"},
  };
  for (const auto& c : cases) {
    // The suffix changes the file but not the content size: for the buttons, 253 + 249 + 2 is 504
    // wide and 95 + 91 + 2 is 188 high, with or without it.
    const auto sheet = c.sheet.open("@2x");
    EXPECT_EQ(sheet->file, c.file);
    EXPECT_EQ(sheet->sheetContentWidth, c.width) << c.file;
    EXPECT_EQ(sheet->sheetContentHeight, c.height) << c.file;
    EXPECT_EQ(sheet->frames.size(), c.sheet.getSheet().frames.size());
    EXPECT_EQ(c.sheet.open("")->file, c.sheet.getSheet().file);
  }
}

TEST(SpriteSheets, ATileLookShowsItsFrame) {
  auto sprite = engine::newSprite(nullptr, sheets::stone().open(""),
                                  {sheets::frameSequence(sheets::stone(), "normal", "stone-def"),
                                   sheets::frameSequence(sheets::stone(), "broken", "stone-bro")});
  sprite->setSequence("broken");
  // sheetFrame gives the place in the sheet and not in the list of sequences: "broken" is listed
  // second, but its picture is frame 1.
  EXPECT_EQ(sprite->sheetFrame(), 1);
  sprite->setSequence("normal");
  EXPECT_EQ(sprite->sheetFrame(), 2);
  // A name that getFrameIndex answers with 0 is refused here and cannot become a sequence.
  EXPECT_THROW(sheets::frameSequence(sheets::stone(), "x", "stone-new"), std::invalid_argument);
}

}  // namespace
