// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/pair_rules.h"

#include <gtest/gtest.h>

#include "boards/popup_layer.h"
#include "boards/support/board_context.h"

namespace {

using boards::BoardTiles;
using boards::Tile;
using boards_test::BoardContext;
using boards_test::WordRows;

// A board whose tiles 1..n have the given category lists, all active.
BoardTiles tilesWith(const std::vector<std::vector<int64_t>>& categories) {
  BoardTiles tiles;
  for (size_t i = 0; i < categories.size(); ++i) {
    tiles[i].index = static_cast<int>(i) + 1;
    tiles[i].active = true;
    tiles[i].categories = categories[i];
  }
  return tiles;
}

// Finds the first text in child order, or nullptr when the layer has none.
const engine::Text* popupText(const engine::Group& layer) {
  for (const auto& child : layer.children()) {
    if (child->kind() == engine::Kind::Text) return static_cast<const engine::Text*>(child.get());
  }
  return nullptr;
}

class PairRules : public testing::Test {
 protected:
  // Ten categories, so that the ids used in the cases, up to 9, have rows with names.
  BoardContext board{WordRows::numbered(10, 2)};
  std::shared_ptr<engine::Group> messages = engine::newGroup();
  static constexpr double kCx = 683, kCy = 344;
};

TEST_F(PairRules, TheCategoryNamedIsTheFirstSharedOneInTheFirstTilesList) {
  struct Case {
    std::vector<int64_t> first, second;
    int result;
    const char* shown;  // nullptr: no pop-up
  };
  const Case cases[] = {
      {{3, 8}, {8, 3}, 1, "Cat 3"},
      {{8, 3}, {3, 8}, 1, "Cat 8"},
      {{1, 5, 8}, {9, 8, 5}, 1, "Cat 5"},  // a further category joins two drawn pairs
      {{1, 2}, {3, 4}, 0, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh layer per case keeps an earlier pop-up from being counted as this one's.
    messages = engine::newGroup();
    const auto tiles = tilesWith({c.first, c.second});
    EXPECT_EQ(boards::check_pair(board.ctx, 1, 2, tiles, *messages, kCx, kCy), c.result);
    const engine::Text* text = popupText(*messages);
    if (!c.shown) {
      EXPECT_EQ(messages->numChildren(), 0u);
      continue;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), c.shown);
  }
}

TEST_F(PairRules, ThePopupFadesInItsFrameAndShowsTheNameAtOnce) {
  const auto tiles = tilesWith({{4}, {4}});
  ASSERT_EQ(boards::check_pair(board.ctx, 1, 2, tiles, *messages, kCx, kCy), 1);
  ASSERT_EQ(messages->numChildren(), 2u);
  const auto& frame = static_cast<const engine::Image&>(*messages->child(0));
  EXPECT_EQ(frame.file(), "images/popup-window.png");
  EXPECT_EQ(frame.width(), 506);
  EXPECT_EQ(frame.height(), 172);
  EXPECT_EQ(frame.x, kCx);
  EXPECT_EQ(frame.y, kCy);
  EXPECT_EQ(frame.alpha, 0);
  const engine::Text* text = popupText(*messages);
  EXPECT_EQ(text->fontSize(), 42);
  EXPECT_EQ(text->font(), "Neucha");
  EXPECT_EQ(text->fill, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(text->y, kCy - 10);
  EXPECT_EQ(text->alpha, 1);

  board.engine.advance(200);
  EXPECT_EQ(frame.alpha, 1);
  // No tile was touched: marking them is the screen's business.
  EXPECT_TRUE(tiles[boards::slotOf(1)].active);
  EXPECT_TRUE(tiles[boards::slotOf(2)].active);
}

TEST(PairPopup, ALongCategoryNameIsScaledDownToStayInsideTheDashedBorder) {
  const struct {
    const char* lang;
    const char* name;
    bool scaled;
  } cases[] = {
      {"ru", "Музыкальные инструменты", true},
      {"en", "Musical instruments of the orchestra", true},
      {"ru", "Птицы", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordRows rows = WordRows::numbered(3, 2);
    // Category 1 takes the name in both languages, and the two tiles below share category 1.
    rows.categories[0].ru = rows.categories[0].en = c.name;
    BoardContext board(rows, c.lang);
    auto messages = engine::newGroup();
    ASSERT_EQ(boards::check_pair(board.ctx, 1, 2, tilesWith({{1}, {1}}), *messages, 683, 344), 1);
    const engine::Text* text = popupText(*messages);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), c.name);
    EXPECT_EQ(text->xScale, text->yScale) << "scaled evenly";
    const double shown = text->width() * text->xScale;
    EXPECT_LE(shown + 2 * boards::kMessageTextMargin, boards::kMessageTextRoom + 1e-9);
    if (c.scaled) {
      EXPECT_LT(text->xScale, 1);
      // A name that had to shrink fills the room between the margins exactly, so a factor smaller
      // than needed fails too.
      EXPECT_NEAR(shown, boards::kMessageTextRoom - 2 * boards::kMessageTextMargin, 1e-6);
    } else {
      EXPECT_EQ(text->xScale, 1);
    }
  }
}

TEST_F(PairRules, TwoQuickPairsShareTheFirstPairsCleanUp) {
  auto tiles = tilesWith({{1}, {1}, {2}, {2}});
  boards::check_pair(board.ctx, 1, 2, tiles, *messages, kCx, kCy);
  board.engine.advance(300);
  boards::check_pair(board.ctx, 3, 4, tiles, *messages, kCx, kCy);
  ASSERT_EQ(messages->numChildren(), 4u);
  // A copy of the pointers keeps the four objects alive for the checks after the layer has dropped
  // them.
  const std::vector<engine::ObjectPtr> shown = messages->children();

  board.engine.advance(500 - engine::Engine::kFrameMs);  // just before 800 ms
  // The first pop-up is almost 800 ms old and the second almost 500, and neither has begun to fade
  // noticeably.
  for (const auto& object : shown) EXPECT_GT(object->alpha, 0.9);

  board.engine.advance(200);  // the first pair's fade has run to its end
  for (const auto& object : shown) {
    EXPECT_LT(object->alpha, 0.1) << "the second pop-up fades with the first";
    // The objects end 200 above kCy, at 144; up to 20 units may still be left, so y lies between
    // 144 and 164.
    EXPECT_GT(object->y, kCy - 200 - 1e-6);
    EXPECT_LT(object->y, kCy - 200 + 20);
  }
  board.engine.advance(20);  // 1000 ms after the first pair
  // The second pair is only about 700 ms old here, yet its pop-up is removed along with the first.
  EXPECT_EQ(messages->numChildren(), 0u);
  for (const auto& object : shown) EXPECT_TRUE(object->isRemoved());

  // A third pop-up after the second's own clean-up times is left alone by them.
  board.engine.advance(2000);
  boards::check_pair(board.ctx, 1, 2, tiles, *messages, kCx, kCy);
  // 700 ms is still short of the 800 at which this pop-up would start its own fade.
  board.engine.advance(700);
  EXPECT_EQ(messages->numChildren(), 2u);
}

TEST(AvailablePairs, OnlyActiveTilesCount) {
  struct Case {
    const char* name;
    std::vector<std::vector<int64_t>> categories;
    std::vector<int> inactive;
    bool expected;
  };
  const Case cases[] = {
      {"the two tiles of one pair left", {{1}, {1}, {2}, {2}}, {3, 4}, true},
      {"two unrelated words left", {{1}, {2}, {1}, {2}}, {3, 4}, false},
      {"a match only among inactive tiles", {{1}, {1}, {2}, {3}}, {1, 2}, false},
      {"an active tile matching an inactive one", {{1}, {2}, {1}}, {3}, false},
      {"a further shared category", {{1, 7}, {2, 7}}, {}, true},
      {"a single tile", {{1}}, {}, false},
      {"tile 28 with tile 1", {}, {}, true},
  };
  for (const auto& c : cases) {
    BoardTiles tiles = tilesWith(c.categories);
    if (c.categories.empty()) {
      for (int i = 1; i <= 28; ++i)
        tiles[boards::slotOf(i)] = {i, true, i, {100 + i}, nullptr, nullptr};
      tiles[boards::slotOf(28)].categories = {101};
    }
    for (const int i : c.inactive) tiles[boards::slotOf(i)].active = false;
    EXPECT_EQ(boards::check_available_pairs(tiles), c.expected) << c.name;
  }
}

}  // namespace
