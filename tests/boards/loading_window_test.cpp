// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/loading_window.h"

#include <gtest/gtest.h>

#include "boards/support/board_context.h"

namespace {

using boards_test::BoardContext;
using boards_test::WordRows;

struct Change {
  nlohmann::json params;
  std::string scene;
  double at;
};

class LoadingWindow : public testing::Test {
 protected:
  void SetUp() override {
    board.ctx.navigator.changeScene = [this](const nlohmann::json& params,
                                             const std::string& scene) {
      changes.push_back({params, scene, board.engine.now()});
    };
    screen = engine::newGroup(&board.engine.stage());
    engine::newRect(screen.get(), 100, 100, 50, 50);  // something of the screen's own
  }

  BoardContext board{WordRows::numbered(1, 2)};
  std::shared_ptr<engine::Group> screen;
  std::vector<Change> changes;
};

TEST_F(LoadingWindow, TheMenuIsReachedSoonerThanAnyOtherScene) {
  struct Case {
    const char* scene;
    double delay;
  };
  for (const Case c : {Case{"menu", 500}, Case{"game", 1500}, Case{"zen", 1500}}) {
    changes.clear();
    const double start = board.engine.now();
    boards::loadingWindow(board.ctx, *screen, {{"level", 3}}, c.scene);
    board.engine.advance(c.delay - 2 * engine::Engine::kFrameMs);
    EXPECT_TRUE(changes.empty()) << c.scene;
    // Two frames short plus three frames lands one frame past the delay: for the menu, just under
    // 500 ms and then just over it.
    board.engine.advance(3 * engine::Engine::kFrameMs);
    ASSERT_EQ(changes.size(), 1u) << c.scene;
    EXPECT_EQ(changes[0].scene, c.scene);
    EXPECT_EQ(changes[0].params, (nlohmann::json{{"level", 3}}));
    EXPECT_GE(changes[0].at - start, c.delay);
    // Lets what the call left running finish before the next case takes its start time.
    board.engine.advance(2000);
  }
}

TEST_F(LoadingWindow, WithoutARecordTheChangeGetsAnEmptyOne) {
  boards::loadingWindow(board.ctx, *screen, nullptr, "menu");
  board.engine.advance(600);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].params, nlohmann::json::object());
}

TEST_F(LoadingWindow, TheVeilTakesEveryTouchAndTheWholeLayerFliesAway) {
  boards::loadingWindow(board.ctx, *screen, nullptr, "game");
  ASSERT_EQ(screen->numChildren(), 4u);  // the screen's own, veil, frame, text
  const auto& text = static_cast<const engine::Text&>(*screen->child(3));
  EXPECT_EQ(text.text(), "Loading. Please wait...");
  EXPECT_EQ(text.y, board.ctx.layout.center_y - 50);

  const std::vector<engine::DisplayObject*> hits = board.engine.hitTest(100, 100);
  ASSERT_FALSE(hits.empty());
  engine::DisplayObject* veil = screen->child(1);
  EXPECT_EQ(hits.front(), veil);
  engine::TouchEvent touch;
  EXPECT_TRUE(veil->dispatchTouch(touch));
  EXPECT_EQ(veil->width(), board.ctx.layout.width);
  EXPECT_EQ(veil->height(), board.ctx.layout.height);
  EXPECT_DOUBLE_EQ(veil->alpha, 0.4);

  board.engine.advance(1500 + 200 + 2 * engine::Engine::kFrameMs);
  for (const auto& object : screen->children()) {
    EXPECT_EQ(object->alpha, 0);
    EXPECT_EQ(object->y, board.ctx.layout.center_y - 240);
  }
}

TEST_F(LoadingWindow, AScreenDiscardedMeanwhileAsksForNothing) {
  boards::loadingWindow(board.ctx, *screen, nullptr, "game");
  screen->removeSelf();
  // Drops the fixture's own reference as well, so nothing here keeps the group alive when the 1500
  // ms run out.
  screen.reset();
  board.engine.advance(1600);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
