// SPDX-License-Identifier: GPL-3.0-or-later
// A board quit in the middle, through the real game binary: a few pairs and
// a wrong pair, the driver's quit, a new start, CONTINUE in the menu, and the
// board is back as it was left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/support/game_binary.h"

namespace {

using nlohmann::json;
using screens_test::centre;
using screens_test::Install;
using screens_test::named;
using screens_test::nodes;

std::vector<json> tiles(const json& dump) {
  return nodes(dump, [](const json& n) {
    return n.value("name", "").starts_with("tile-") && n.contains("fields");
  });
}

std::string tileOf(const std::vector<json>& board, const std::string& word) {
  for (const auto& tile : board) {
    if (tile["fields"]["word"] == word) return centre(tile);
  }
  ADD_FAILURE() << "no tile shows " << word;
  return "0 0";
}

// What the player sees: each stone's word, whether it is still there and its
// look and colour while it is, and the bar.
json seen(const json& dump) {
  json board = json::array();
  for (const auto& tile : tiles(dump)) {
    const auto& fields = tile["fields"];
    const bool active = fields["active"] == 1;
    const std::string index = std::to_string(fields["index"].get<int>());
    board.push_back({fields["word"], active, active ? fields["look"] : json(),
                     active ? named(dump, "word-" + index)["fields"]["colour"] : json()});
  }
  return {{"board", board},
          {"clock", named(dump, "clock")["text"]},
          {"lives", named(dump, "lives")["fields"]["shows"]},
          {"boards", named(dump, "board-icon")["fields"]["shows"]},
          {"hint", named(dump, "hint-button")["fields"].value("used", false)}};
}

TEST(ContinueThroughTheBinary, ABoardQuitHalfWayComesBackFromTheMenu) {
  Install install;
  const std::vector<std::string> level = {"--scene", "game", "--params", R"({"level":7})"};
  const auto first = screens_test::play(install, 1, "advance 6400\ndump\n", level);
  ASSERT_EQ(first.size(), 3u);
  const auto board = tiles(first[1]);
  ASSERT_EQ(board.size(), 28u);

  // The same seed on a fresh folder draws the same board; play some of it.
  const std::string moves = "advance 6400\ntap " + tileOf(board, "w3.1") + "\ntap " +
                            tileOf(board, "w3.2") + "\nadvance 1500\ntap " + tileOf(board, "w4.1") +
                            "\ntap " + tileOf(board, "w5.1") +
                            "\nadvance 700\nkey h\nadvance 2100\ndump\n";
  const auto played = screens_test::play(install, 2, moves, level);
  ASSERT_EQ(played.size(), 11u);
  const json before = seen(played[9]);
  ASSERT_EQ(before["lives"], "life-4") << "the wrong pair cost a life";
  ASSERT_NE(before["clock"], "∞");

  // A new start on the same folder, straight to the menu.
  const auto menu = screens_test::play(install, 2, "advance 6400\ndump\n", {});
  ASSERT_EQ(menu.size(), 3u);
  const json button = named(menu[1], "continue-game");
  ASSERT_FALSE(button.is_null()) << "the menu offers to continue";
  EXPECT_EQ(named(menu[1], "continue-game-label")["text"], "CONTINUE");

  const auto continued = screens_test::play(
      install, 2, "advance 6400\ntap " + centre(button) + "\nadvance 200\ndump\n", {});
  ASSERT_EQ(continued.size(), 5u);
  EXPECT_EQ(continued[3]["app"]["scene"], "game");
  EXPECT_EQ(seen(continued[3]), before);

  // Left through the menu (and its question), the board is no longer offered.
  const json bar = named(continued[3], "menu-button");
  const auto left =
      screens_test::play(install, 2,
                         "advance 6400\ntap " + centre(button) + "\nadvance 200\ntap " +
                             centre(bar) + "\nkey enter\nadvance 1000\ndump\n",
                         {});
  ASSERT_EQ(left.size(), 8u);
  EXPECT_EQ(left[6]["app"]["scene"], "menu");
  EXPECT_TRUE(named(left[6], "continue-game").is_null());
}

}  // namespace
