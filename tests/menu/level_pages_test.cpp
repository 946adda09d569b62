// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/level_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace menu {
namespace {

TEST(LevelPages, PagesAndTheOpeningPageRoundUp) {
  struct Case {
    int levels, pages;
  };
  for (const Case c : {Case{1, 1}, Case{15, 1}, Case{16, 2}, Case{45, 3}, Case{46, 4}}) {
    EXPECT_EQ(pageCount(c.levels), c.pages) << c.levels;
  }
  struct Open {
    int64_t progress;
    int page;  // of 3 pages
  };
  // With 15 done the current level 16 is on page 2, yet page 1 opens. Progress
  // past the last level (an edited file) opens the last page.
  const Open opens[] = {{0, 0},  {1, 1},  {15, 1},   {16, 2},
                        {45, 3}, {46, 3}, {1000, 3}, {INT64_MAX, 3}};
  for (const Open c : opens) {
    EXPECT_EQ(openingPage(c.progress, 3), c.page) << c.progress;
  }
}

TEST(LevelPages, TileStatesFollowTheProgress) {
  struct Case {
    int slot;
    int64_t progress;
    TileState state;
    const char* picture;
    bool playable;  // of 40 levels
  };
  const Case cases[] = {
      {1, 0, TileState::Current, "slider-def", true},
      {2, 0, TileState::Locked, "slider-locked", false},
      {5, 7, TileState::Completed, "slider-compl", true},
      {8, 7, TileState::Current, "slider-def", true},
      {9, 7, TileState::Locked, "slider-locked", false},
      {41, 40, TileState::Current, "slider-def", false},  // past the last level
      {42, 40, TileState::Locked, "slider-locked", false},
      {40, INT64_MAX, TileState::Completed, "slider-compl", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.slot << ", progress " << c.progress);
    EXPECT_EQ(tileState(c.slot, c.progress), c.state);
    EXPECT_EQ(tilePicture(c.state), c.picture);
    EXPECT_EQ(isPlayable(c.slot, 40, c.progress), c.playable);
  }
}

TEST(LevelPages, SlotsRunPageByPageRowByRowAndSitCentredOnTheirPage) {
  const double W = 1366;
  const double left = (W - 720) / 2;
  struct Case {
    int slot, page, row, column;
    double x, y;
  };
  const Case cases[] = {
      {1, 1, 1, 1, left, 80},      {5, 1, 1, 5, left + 720, 80},
      {6, 1, 2, 1, left, 250},     {15, 1, 3, 5, left + 720, 420},
      {16, 2, 1, 1, W + left, 80}, {38, 3, 2, 3, 2 * W + left + 360, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const SlotPlace place = slotPlace(c.slot, W);
    EXPECT_EQ(place.page, c.page);
    EXPECT_EQ(place.row, c.row);
    EXPECT_EQ(place.column, c.column);
    EXPECT_DOUBLE_EQ(place.x, c.x);
    EXPECT_DOUBLE_EQ(place.y, c.y);
  }
}

TEST(LevelPages, ADragSettlesAtMostOnePageAwayAndNeverPastAnEnd) {
  const double W = 1000;
  struct Case {
    double rest;  // where the drag started
    double drag;  // how far the content moved
    int pages;
    int page;  // 0 is page 1, -1 page 2, ...
  };
  const Case cases[] = {
      {-2 * W, -100, 5, -3},                    // 100 to the left: the next page
      {-2 * W, 100, 5, -1},                     // 100 to the right: the previous page
      {-2 * W, -99, 5, -2},                     // too short: back
      {-2 * W, 99.5, 5, -2},                    // too short: back
      {-2 * W, -3 * W, 5, -3},                  // a very long drag still moves one page
      {-2 * W, 3 * W, 5, -1},  {0, 400, 5, 0},  // nothing before page 1
      {-4 * W, -400, 5, -4},                    // nothing after the last
      {0, -100, 1, 0},                          // a single page never moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.rest << " by " << c.drag);
    EXPECT_EQ(settledPage(c.rest + c.drag, c.rest, c.rest, W, c.pages), c.page);
  }
}

TEST(LevelPages, ADragThatCatchesThePagesSlidingCountsFromWhereItTookThem) {
  const double W = 1000;
  struct Case {
    double start;  // where the content was when the finger took it
    double drag;   // how far the finger moved it
    double rest;   // the page the pages were sliding to
    int page;
  };
  const Case cases[] = {
      {-0.3 * W, -150, -W, -2},      // a second quick left swipe goes on to page 3
      {-0.3 * W, 150, -W, 0},        // a quick right swipe after a left one goes back
      {-0.3 * W, -50, -W, -1},       // too short: the page it was sliding to
      {-0.9 * W, 120, -W, 0},        // nearly there, dragged right: page 1
      {-1.7 * W, -100, -2 * W, -3},  // sliding from page 2 to page 3, then on to page 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.start << " by " << c.drag);
    EXPECT_EQ(settledPage(c.start + c.drag, c.start, c.rest, W, 5), c.page);
  }
}

}  // namespace
}  // namespace menu
