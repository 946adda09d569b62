// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/rules_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/global_operations.h"
#include "boards/support/board_context.h"
#include "support/display_search.h"

namespace {

using boards_test::BoardContext;
using boards_test::WordRows;

class RulesWindow : public testing::Test {
 protected:
  engine::DisplayObject& get(const std::string& name) {
    auto* found = brind_test::findBelow(board.engine.stage(), name);
    if (!found) throw std::runtime_error("no " + name);
    return *found;
  }
  bool has(const std::string& name) {
    return brind_test::findBelow(board.engine.stage(), name) != nullptr;
  }
  void tap(const std::string& name) {
    const auto b = get(name).contentBounds();
    board.engine.injectTap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    board.engine.advance(20);
  }
  // Every text drawn in the window, the words of its paragraphs included.
  static void textsBelow(const engine::DisplayObject& object,
                         std::vector<const engine::Text*>& out) {
    if (const auto* text = dynamic_cast<const engine::Text*>(&object)) out.push_back(text);
    if (const auto* group = dynamic_cast<const engine::Group*>(&object)) {
      for (const auto& child : group->children()) textsBelow(*child, out);
    }
  }

  BoardContext board{WordRows::numbered(1, 2)};
};

// Every text of the window is named and in the player's language; where the
// texts land with the game's own fonts is checked through the binary
// (tests/screens/learning_driver_test.cpp).
TEST_F(RulesWindow, TheTextsAreThePlayersLanguage) {
  for (const std::string lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    app::chooseLanguage(board.ctx, lang);
    auto window = boards::showRulesWindow(board.ctx, board.engine.stage(), 1);
    EXPECT_EQ(dynamic_cast<engine::Text&>(get("rules-title")).text(),
              lang == "ru" ? "Правила игры" : "Game rules");
    EXPECT_EQ(dynamic_cast<engine::Text&>(get("rules-mode-2players_error")).text(),
              lang == "ru" ? "2 игрока: ошибка" : "2 players: mistake");
    EXPECT_EQ(dynamic_cast<engine::Text&>(get("rules-category")).text(),
              lang == "ru" ? "Фрукты" : "Fruits");
    window->removeSelf();
  }
}

// The paragraphs follow each other down the column without overlapping.
TEST_F(RulesWindow, TheParagraphsOfEachColumnFollowOneAnotherDownwards) {
  boards::showRulesWindow(board.ctx, board.engine.stage(), 1);
  for (const auto& column : std::vector<std::vector<std::string>>{
           {"rules-popup", "rules_pair", "rules_any", "rules_strand"},
           {"rules_game", "rules_relax", "rules_zen", "rules_versusmistake", "rules_versustime"}}) {
    for (size_t i = 1; i < column.size(); ++i) {
      SCOPED_TRACE(column[i]);
      EXPECT_LE(get(column[i - 1]).contentBounds().yMax, get(column[i]).contentBounds().yMin);
    }
  }
}

TEST_F(RulesWindow, TheCloseAreaAndEscapeClickCloseAndSaySo) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "the close area");
    int closed = 0;
    boards::showRulesWindow(board.ctx, board.engine.stage(), 1, [&closed] { ++closed; });
    ASSERT_TRUE(has("rules-window"));
    EXPECT_EQ(get("rules-close").alpha, 0) << "the window picture draws the cross";
    if (escape) {
      board.engine.injectKey("escape");
      board.engine.advance(400);  // the press effect of a key's tap
    } else {
      tap("rules-close");
    }
    EXPECT_FALSE(has("rules-window"));
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(RulesWindow, WhileOpenNothingBeneathTakesATouch) {
  int touched = 0;
  auto beneath = engine::newRect(&board.engine.stage(), 300, 300, 200, 200);
  beneath->addTouchListener([&touched](engine::TouchEvent&) {
    ++touched;
    return true;
  });
  boards::showRulesWindow(board.ctx, board.engine.stage(), 1);
  board.engine.injectTap(300, 300);
  board.engine.advance(20);
  EXPECT_EQ(touched, 0);
  EXPECT_TRUE(has("rules-window"));
}

}  // namespace
