// The campaign screen in the real game binary, played through the automation
// driver: the tiles are found in the dump by their fields and tapped.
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

// Hides the shared play() behind fixed launch arguments, so every run here opens level 7 directly
// in the game scene.
std::vector<json> play(const Install& install, int run, const std::string& commands) {
  return screens_test::play(install, run, commands,
                            {"--scene", "game", "--params", R"({"level":7})"});
}

TEST(CampaignThroughTheBinary, TilesAreFoundTappedAndReadFromTheDump) {
  Install install;
  const std::string intro = "advance 6400\n";
  // Answers come in the order of the commands: index 0 belongs to the advance, index 1 to the
  // dump.
  const auto first = play(install, 1, intro + "dump\n");
  ASSERT_GE(first.size(), 2u);
  const json& board = first[1];
  ASSERT_EQ(board["app"]["scene"], "game");
  const auto tiles = nodes(board, [](const json& n) {
    return n.value("name", "").starts_with("tile-") && n.contains("fields");
  });
  ASSERT_EQ(tiles.size(), 28u);
  EXPECT_EQ(named(board, "clock")["text"], "∞");
  EXPECT_EQ(named(board, "lives")["fields"]["shows"], "life-5");
  EXPECT_EQ(named(board, "board-icon")["fields"]["shows"], "screen-x1");

  // A drawn pair, and a wrong pair from two other categories.
  auto byWord = [&](const std::string& word) {
    for (const auto& t : tiles) {
      if (t["fields"]["word"] == word) return t;
    }
    // A word that is not on the board gives a null json.
    return json();
  };
  const json a = byWord("w3.1"), b = byWord("w3.2"), c = byWord("w4.1"), d = byWord("w5.1");
  ASSERT_EQ(a["fields"]["correct_cat"], b["fields"]["correct_cat"]);
  ASSERT_EQ(a["fields"]["categories"], json::array({3}));

  // The same seed and a fresh data folder give the same board again.
  const auto second =
      play(install, 2,
           intro + "tap " + centre(a) + "\ntap " + centre(b) + "\ntap " + centre(c) + "\ntap " +
               centre(d) + "\nadvance 100\ndump\n" + "advance 1000\ndump\ntap " +
               centre(named(board, "menu-button")) + "\nadvance 700\ndump\n");
  // The twelve command lines fill answers 0 to 11 and one more follows. Index 6 is the dump 100 ms
  // after the taps, 8 the one a second later, 11 the one after the menu button.
  ASSERT_EQ(second.size(), 13u);
  const json& played = second[6];
  // Tiles are named by their index field, so the first run's dump tells which node to look up in
  // the second.
  const std::string index = std::to_string(a["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["active"], 0);
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["look"], "broken");
  const std::string wrong = std::to_string(c["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + wrong)["fields"]["look"], "wrong");
  EXPECT_FALSE(nodes(played, [](const json& n) { return n.value("text", "") == "Cat 3"; }).empty())
      << "the pop-up names the category";

  EXPECT_EQ(named(second[8], "clock")["text"], "4:29");
  // The drawn pair is free; the wrong one costs a single life, from life-5 to life-4, once its
  // pause is over.
  EXPECT_EQ(named(second[8], "lives")["fields"]["shows"], "life-4");
  EXPECT_EQ(second[11]["app"]["scene"], "menu");
}

// The first Down only shows the ring on tile 1 and the second moves it to tile 2, so Enter selects
// tile 2. The first Escape opens the pause and the second closes it before F1 brings up the help.
TEST(CampaignThroughTheBinary, TheKeysReachTheBoardThePauseTheHelpAndQuit) {
  Install install;
  const auto answers = play(install, 1,
                            "advance 6400\nkey down\nkey down\nkey enter\ndump\n"
                            "key escape\nadvance 3000\ndump\nkey escape\n"
                            "key f1\ndump\nkey f1\nkey ctrl+q\nadvance 100\n");
  // Fourteen lines give thirteen answers: Ctrl+Q, at index 12, ends the run before the last
  // advance is answered.
  ASSERT_EQ(answers.size(), 13u);
  const json& chosen = answers[4];
  EXPECT_EQ(named(chosen, "tile-2")["fields"]["look"], "selected");
  EXPECT_TRUE(named(chosen, "focus-ring")["visible"]);
  const json& paused = answers[7];
  EXPECT_FALSE(named(paused, "pause-window").is_null());
  EXPECT_EQ(named(paused, "line-1")["text"], "Paused");
  EXPECT_FALSE(named(answers[10], "help-overlay").is_null());
  EXPECT_TRUE(answers[12].value("quit", false)) << "Ctrl+Q quits from anywhere";
}

}  // namespace
