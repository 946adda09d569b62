// What a new player is shown, through the real game binary and its driver:
// the first board's guide in the dump until a pair is made, and the intro
// that a second start may skip.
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

const std::vector<std::string> kFirstLevel = {"--scene", "game", "--params", R"({"level":1})"};

json tileNumbered(const json& dump, int number) {
  return named(dump, "tile-" + std::to_string(number));
}

TEST(LearningThroughTheBinary, TheGuideShowsInTheDumpUntilItsPairIsMadeAndNeverAgain) {
  Install install;
  const auto first = screens_test::play(install, 1, "advance 6400\ndump\n", kFirstLevel);
  ASSERT_EQ(first.size(), 3u);
  const json guide = named(first[1], "first-board-guide");
  ASSERT_FALSE(guide.is_null());
  const int a = guide["fields"]["tiles"][0], b = guide["fields"]["tiles"][1];
  EXPECT_EQ(tileNumbered(first[1], a)["fields"]["correct_cat"],
            tileNumbered(first[1], b)["fields"]["correct_cat"]);
  EXPECT_EQ(guide["fields"]["next"], a);

  // The same seed and data give the same board: tap the guided pair.
  const auto played =
      screens_test::play(install, 1,
                         "advance 6400\ntap " + centre(tileNumbered(first[1], a)) + "\ndump\ntap " +
                             centre(tileNumbered(first[1], b)) + "\ndump\n",
                         kFirstLevel);
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(named(played[2], "first-board-guide")["fields"]["next"], b);
  EXPECT_TRUE(named(played[4], "first-board-guide").is_null());

  const auto again = screens_test::play(install, 1, "advance 6400\ndump\n", kFirstLevel);
  EXPECT_TRUE(named(again[1], "first-board-guide").is_null()) << "stored as seen";
}

TEST(LearningThroughTheBinary, ASecondStartSkipsTheIntroWithATapTheFirstDoesNot) {
  Install install;
  const std::string tapEarly = "advance 500\ntap 683 384\nadvance 200\ndump\n";
  const auto first = screens_test::play(install, 1, tapEarly, {});
  ASSERT_EQ(first.size(), 5u);
  EXPECT_NE(first[3]["app"]["scene"], "menu") << "the first start plays the intro whole";
  const auto second = screens_test::play(install, 1, tapEarly, {});
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[3]["app"]["scene"], "menu");
  const auto third =
      screens_test::play(install, 1, "advance 500\nkey escape\nadvance 200\ndump\n", {});
  EXPECT_EQ(third[3]["app"]["scene"], "menu") << "and with a key";
}

}  // namespace
