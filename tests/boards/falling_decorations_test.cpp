// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/falling_decorations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/integrity_hash.h"
#include "boards/backgrounds.h"
#include "boards/support/board_context.h"

namespace {

using boards_test::BoardContext;
using boards_test::WordRows;

class Scenery : public testing::Test {
 protected:
  BoardContext board{WordRows::numbered(1, 2)};
  // Must stay declared after board, since members are initialised in order and this one needs the
  // engine's stage.
  std::shared_ptr<engine::Group> layer = engine::newGroup(&board.engine.stage());
};

TEST_F(Scenery, AStyleWhoseHashFailsShowsBackgroundOneWithFlowers) {
  // Style 5 stored with the hash made for 4.
  board.settings().setHashed("current_style", 5, board.hashes().styleHash(4));
  // The checked style, not the stored 5, is passed on below, so background and decorations both
  // follow the fallback.
  const int64_t style = boards::backgroundStyle(board.ctx);
  EXPECT_EQ(style, 1);
  const auto background = boards::addBackground(board.ctx, *layer, style);
  EXPECT_EQ(background->file(), "images/bg1.jpg");
  const auto decorations = boards::startFallingDecorations(board.ctx, *layer, style);
  ASSERT_NE(decorations, nullptr);
  EXPECT_EQ(decorations->imageFile(), "images/flower1.png");

  // A style written together with its own hash is accepted again, so the fallback does not stick.
  app::writeStyle(board.settings(), board.hashes(), 7);
  EXPECT_EQ(boards::backgroundStyle(board.ctx), 7);
}

TEST_F(Scenery, TheBackgroundIsCentredAndAsHighAsTheScreen) {
  board.ctx.layout.graphicsX2 = "@2x";
  const auto background = boards::addBackground(board.ctx, *layer, 12);
  EXPECT_EQ(background->file(), "images/bg12@2x.jpg");
  EXPECT_DOUBLE_EQ(background->width(), 1365.5);
  EXPECT_EQ(background->height(), 768);
  EXPECT_EQ(background->x, board.ctx.layout.center_x);
  EXPECT_EQ(background->y, board.ctx.layout.center_y);
}

TEST_F(Scenery, FiveStylesHaveNoDecorationsAndNoTimer) {
  // An empty name marks a style without decorations.
  const std::map<int64_t, std::string> expected = {
      {1, "flower1.png"},
      {2, ""},
      {3, ""},
      {4, "flower-for-bg4.png"},
      {5, "leaf-for-bg5.png"},
      {6, "leaf-for-bg6.png"},
      {7, "snowflake-for-bg7-bg12.png"},
      {8, "leaf-for-bg8.png"},
      {9, "snowflake-for-bg9-bg10.png"},
      {10, "snowflake-for-bg9-bg10.png"},
      {11, ""},
      {12, "snowflake-for-bg7-bg12.png"},
      {13, "flower-for-bg13.png"},
      {14, ""},
      {15, ""},
  };
  for (const auto& [style, file] : expected) {
    // Counted afresh for each style, so timers left pending by earlier styles do not disturb the
    // comparison.
    const size_t timersBefore = board.engine.timers().pendingCount();
    const auto decorations = boards::startFallingDecorations(board.ctx, *layer, style);
    if (file.empty()) {
      EXPECT_EQ(decorations, nullptr) << style;
      EXPECT_EQ(board.engine.timers().pendingCount(), timersBefore) << style;
    } else {
      ASSERT_NE(decorations, nullptr) << style;
      EXPECT_EQ(decorations->imageFile(), "images/" + file);
      EXPECT_TRUE(decorations->isRunning());
    }
  }
}

TEST_F(Scenery, OneDecorationASecondFromOneSecondOnUntilCancelled) {
  // Style 2 has no decorations on a board, so the flower seen here cannot come from the stored
  // style.
  board.settings().setHashed("current_style", 2, board.hashes().styleHash(2));
  const auto decorations = boards::startMenuDecorations(board.ctx, *layer);
  EXPECT_EQ(decorations->imageFile(), "images/flower1.png");  // whatever the style

  // Stops one frame short of the first second, so the next single frame must bring the first
  // decoration.
  board.engine.advance(1000 - engine::Engine::kFrameMs);
  EXPECT_EQ(layer->numChildren(), 0u);
  board.engine.advance(engine::Engine::kFrameMs);
  EXPECT_EQ(layer->numChildren(), 1u);
  board.engine.advance(2000);
  EXPECT_EQ(layer->numChildren(), 3u);
  decorations->cancel();
  board.engine.advance(3000);
  // Only six seconds have passed in all, too short for a decoration to fall off the screen, so an
  // unchanged count means that none was added.
  EXPECT_EQ(layer->numChildren(), 3u);
}

TEST_F(Scenery, ANewDecorationAndItsFirstLegStayInTheirRanges) {
  // With a screen 0 high every decoration goes when its first leg ends, so
  // where it stopped is where that leg took it; a narrow one shows both ends of x.
  boards::FallingDecorations decorations(board.engine, *layer, "images/flower1.png", 20, 0);
  // Keeps the starting x and rotation, which the first leg overwrites. The shared pointer keeps
  // the decoration readable after the layer has dropped it.
  struct Start {
    std::shared_ptr<engine::Image> decoration;
    double x, rotation;
  };
  std::vector<Start> born;
  // The checks below expect the exact ends of random ranges, so it takes many draws for both ends
  // to turn up.
  for (int i = 0; i < 2000; ++i) {
    auto decoration = decorations.gen_falling();
    born.push_back({decoration, decoration->x, decoration->rotation});
  }
  // Sets are sorted, so their first and last elements are the smallest and largest values seen.
  std::set<double> xs, scales, rotations, drops, drifts, angles;
  for (const auto& b : born) {
    const auto& d = *b.decoration;
    EXPECT_EQ(d.y, -50);
    EXPECT_DOUBLE_EQ(d.alpha, 0.8);
    EXPECT_EQ(d.width(), 50);
    EXPECT_EQ(d.xScale, d.yScale);
    xs.insert(d.x);
    scales.insert(d.xScale);
    rotations.insert(d.rotation);
  }
  EXPECT_EQ(*xs.begin(), 0);
  EXPECT_EQ(xs.size(), 21u);  // whole numbers from 0 to 20
  EXPECT_EQ(scales, (std::set<double>{0.5, 0.6, 0.7, 0.8, 0.9, 1.0}));
  EXPECT_EQ(*rotations.begin(), 0);
  EXPECT_EQ(*rotations.rbegin(), 270);

  board.engine.advance(3000 - 2 * engine::Engine::kFrameMs);
  EXPECT_EQ(layer->numChildren(), 2000u) << "a leg lasts at least 3000 ms";
  // Both advances add up to exactly 5000 ms, the longest leg. Even the shortest drop ends at -50 +
  // 100 = 50, below a screen of height 0, so no second leg starts.
  board.engine.advance(2000 + 2 * engine::Engine::kFrameMs);
  EXPECT_EQ(layer->numChildren(), 0u) << "a leg lasts at most 5000 ms";
  for (const auto& b : born) {
    const auto& d = *b.decoration;
    const double drift = d.x - b.x;
    // Direction 1 drifts right and the other value left; the size of the drift is checked
    // separately, without its sign.
    EXPECT_EQ(drift > 0, d.fields["direction"] == 1);
    // Adding 50 undoes the start at y -50, so a decoration that stopped at y 100 dropped 150.
    drops.insert(d.y + 50);
    drifts.insert(std::abs(drift));
    // This is the final rotation itself, not the turn from the starting one, so it lies in -90 to
    // 90 even for a decoration born at 270.
    angles.insert(d.rotation);
  }
  EXPECT_EQ(*drops.begin(), 100);
  EXPECT_EQ(*drops.rbegin(), 200);
  EXPECT_EQ(*drifts.begin(), 20);
  EXPECT_EQ(*drifts.rbegin(), 120);
  EXPECT_EQ(*angles.begin(), -90);
  EXPECT_EQ(*angles.rbegin(), 90);
}

TEST_F(Scenery, ADecorationKeepsItsDirectionOnEveryLegAndGoesBelowTheBottom) {
  for (const int direction : {1, 2}) {
    auto decoration = engine::newImageRect(layer.get(), "images/flower1.png", 50, 50);
    decoration->x = 600;
    decoration->y = -50;
    decoration->fields["direction"] = direction;
    // Called once only; the following legs must start by themselves for the decoration to reach
    // the bottom.
    boards::startLeg(board.engine, *decoration, 768);
    double lastX = decoration->x, lastY = decoration->y;
    int frames = 0;
    // The limit of 3600 frames, a minute of play, ends the loop if the decoration is never
    // removed.
    while (!decoration->isRemoved() && frames < 60 * 60) {
      board.engine.advance(engine::Engine::kFrameMs);
      ++frames;
      if (decoration->isRemoved()) break;
      if (direction == 2) {
        EXPECT_LE(decoration->x, lastX);
      } else {
        EXPECT_GE(decoration->x, lastX);
      }
      EXPECT_GE(decoration->y, lastY);
      lastX = decoration->x;
      lastY = decoration->y;
    }
    ASSERT_TRUE(decoration->isRemoved()) << "direction " << direction;
    // Five to nine legs of 3 to 5 s: the fall takes 15 to 45 s.
    EXPECT_GE(frames, 15 * 60);
    // The fall from -50 to 768 covers 818. Drops of 200 need five legs, at least 15 s, and drops
    // of 100 need nine, at most 45 s. Two frames are allowed on top.
    EXPECT_LE(frames, 45 * 60 + 2);
    EXPECT_GE(decoration->y, 768);
    // The last leg starts above 768 and drops at most 200, so it ends short of 968.
    EXPECT_LT(decoration->y, 768 + 200);
  }
}

}  // namespace
