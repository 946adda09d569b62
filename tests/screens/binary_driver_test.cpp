// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign screen in the real game binary, played through the automation
// driver: the tiles are found in the dump by their fields and tapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/support/game_binary.h"
#include "screens/support/screen_fixture.h"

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
               centre(named(board, "menu-button")) + "\nkey enter\nadvance 700\ndump\n");
  ASSERT_EQ(second.size(), 14u);
  const json& played = second[6];
  const std::string index = std::to_string(a["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["active"], 0);
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["look"], "broken");
  const std::string wrong = std::to_string(c["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + wrong)["fields"]["look"], "wrong");
  EXPECT_FALSE(nodes(played, [](const json& n) { return n.value("text", "") == "Cat 3"; }).empty())
      << "the pop-up names the category";

  EXPECT_EQ(named(second[8], "clock")["text"], "4:29");
  EXPECT_EQ(named(second[8], "lives")["fields"]["shows"], "life-4");
  EXPECT_EQ(second[12]["app"]["scene"], "menu");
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

// The game in a mount namespace of its own whose data folder is a small
// tmpfs: the disk fills up once the game has started, it plays on, and the
// quit says what was not saved. `commands` come after the start-up ones and
// the disk filling; the answers, the exit code and stderr come back.
screens_test::Session onADiskThatFillsUp(const Install& install, const std::string& args,
                                         const std::string& commands) {
  const std::filesystem::path io = install.io(), data = install.data(2);
  std::filesystem::create_directories(data);
  std::ofstream(io / "rest") << commands << "quit\n";
  std::ofstream(io / "full.sh") << R"(set -u
mount -t tmpfs -o size=2m tmpfs "$1" || exit 97
rm -f "$2/cmd" && mkfifo "$2/cmd"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$3" --driver --resources "$4" --data-dir "$1" \
  --seed 11 --epoch 1700000000 --language en $5 < "$2/cmd" > "$2/out" 2> "$2/err" &
game=$!
exec 3> "$2/cmd"
echo "advance 6400" >&3
until [ -s "$2/out" ]; do sleep 0.05; done
dd if=/dev/zero of="$1/filler" bs=4096 2> /dev/null
cat "$2/rest" >&3
exec 3>&-
wait $game
echo $? > "$2/code"
)";
  const std::string command = "unshare --user --map-root-user --mount bash '" +
                              (io / "full.sh").string() + "' '" + data.string() + "' '" +
                              io.string() + "' '" + BRIND_BINARY_DIR + "/src/main/brindlewick' '" +
                              install.resources().string() + "' '" + args + "' 2>/dev/null";
  screens_test::Session result;
  if (std::system(command.c_str()) != 0) return result;  // exitCode -1: no namespace here
  std::ifstream(io / "code") >> result.exitCode;
  std::ifstream out(io / "out");
  for (std::string line; std::getline(out, line);) result.answers.push_back(json::parse(line));
  std::ifstream errors(io / "err");
  result.errors.assign(std::istreambuf_iterator<char>(errors), {});
  return result;
}

// A level won on a disk that filled up during play, then Ctrl+Q: the game
// says on stderr that the progress was not saved, and why, and exits with 3.
TEST(CampaignThroughTheBinary, QuittingOnAFullDiskSaysWhatWasNotSavedAndExitsNonZero) {
  Install install;
  const int level = screens_test::levelWhere([](const auto& l) { return l.screens == 1; });
  const std::string params = R"({"level":)" + std::to_string(level) + "}";
  const auto first =
      play(install, 1, "advance 6400\ndump\n", {"--scene", "game", "--params", params});
  ASSERT_EQ(first.size(), 3u);
  std::string moves;
  for (int c = 1; c <= 14; ++c) {
    for (const char* k : {".1", ".2"}) {
      const std::string word = "w" + std::to_string(c) + k;
      const auto tile = nodes(first[1], [&](const json& n) {
        return n.value("name", "").starts_with("tile-") && n.contains("fields") &&
               n["fields"].value("word", "") == word;
      });
      ASSERT_EQ(tile.size(), 1u) << word;
      moves += "tap " + centre(tile[0]) + "\n";
    }
  }
  const auto full = onADiskThatFillsUp(install, "--scene game --params " + params,
                                       moves + "advance 1000\ndump\nkey ctrl+q\n");
  if (full.exitCode == -1) GTEST_SKIP() << "no mount namespace for a small disk here";
  ASSERT_GE(full.answers.size(), 31u) << full.errors;
  EXPECT_EQ(named(full.answers[30], "result-window")["fields"]["result"], "level-cleared");
  EXPECT_EQ(full.exitCode, 3) << full.errors;
  EXPECT_NE(full.errors.find("Not saved: campaign progress, records"), std::string::npos)
      << full.errors;
  EXPECT_NE(full.errors.find("The disk is full"), std::string::npos) << full.errors;
}

}  // namespace
