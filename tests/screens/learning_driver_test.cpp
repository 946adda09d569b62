// SPDX-License-Identifier: GPL-3.0-or-later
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

  // The same seed and a fresh data folder give the same board: tap the guided pair.
  const auto played =
      screens_test::play(install, 2,
                         "advance 6400\ntap " + centre(tileNumbered(first[1], a)) + "\ndump\ntap " +
                             centre(tileNumbered(first[1], b)) + "\ndump\n",
                         kFirstLevel);
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(named(played[2], "first-board-guide")["fields"]["next"], b);
  EXPECT_TRUE(named(played[4], "first-board-guide").is_null());

  const auto again = screens_test::play(install, 2, "advance 6400\ndump\n", kFirstLevel);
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

// Where the texts land with the game's own fonts, in both languages: every
// text of the rules on the parchment and in its own column, and the lines
// under the modes clear of each other and of every button.
struct Box {
  double xMin, yMin, xMax, yMax;
  static Box of(const json& node) {
    const auto& b = node["bounds"];
    return {b[0], b[1], b[2], b[3]};
  }
  bool apart(const Box& o) const {
    return xMax <= o.xMin || o.xMax <= xMin || yMax <= o.yMin || o.yMax <= yMin;
  }
};

TEST(LearningThroughTheBinary, TheRulesAndTheModeLinesFitInBothLanguages) {
  Install install;
  for (const std::string lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    const auto answers = screens_test::play(install, lang == "en" ? 1 : 2,
                                            "advance 6400\ntap 683 574\nadvance 300\ndump\ntap "
                                            "1090 79\ntap 683 375\nadvance 400\ndump\n",
                                            {"--language", lang, "--window", "1366x768"});
    ASSERT_EQ(answers.size(), 9u);
    const json& rules = answers[3];
    const Box frame = Box::of(named(rules, "rules-window-picture"));
    const double middle = (frame.xMin + frame.xMax) / 2;
    const json window = {{"root", named(rules, "rules-window")}};
    const auto texts = nodes(window, [](const json& n) { return n.contains("text"); });
    ASSERT_GT(texts.size(), 40u) << "the rules, word by word";
    for (const auto& text : texts) {
      SCOPED_TRACE(text["text"].get<std::string>());
      const Box b = Box::of(text);
      EXPECT_GE(b.xMin, frame.xMin + 30);
      EXPECT_LE(b.xMax, frame.xMax - 30);
      EXPECT_GE(b.yMin, frame.yMin + 30);
      EXPECT_LE(b.yMax, frame.yMax - 30);
      if (text.value("name", "").starts_with("rules-title")) continue;
      EXPECT_TRUE(b.xMax <= middle || b.xMin >= middle) << "a text crosses between the columns";
    }

    const json& choice = answers[7];
    ASSERT_FALSE(named(choice, "relax-line").is_null());
    // A line and its shadow are one text at one size: a long line scaled to fit
    // takes its shadow with it.
    for (const char* mode : {"game", "relax", "zen", "versusmistake", "versustime"}) {
      const json line = named(choice, std::string(mode) + "-line");
      const auto copies =
          nodes(choice, [&](const json& n) { return n.value("text", "") == line["text"]; });
      ASSERT_GE(copies.size(), 2u) << mode;
      for (const auto& copy : copies) {
        const Box a = Box::of(line), b = Box::of(copy);
        EXPECT_NEAR(a.xMax - a.xMin, b.xMax - b.xMin, 1) << mode;
      }
    }
    std::vector<std::pair<std::string, Box>> boxes;
    for (const char* mode : {"game", "relax", "zen", "versusmistake", "versustime"}) {
      boxes.emplace_back(mode, Box::of(named(choice, mode)));
      boxes.emplace_back(std::string(mode) + "-line",
                         Box::of(named(choice, std::string(mode) + "-line")));
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_TRUE(boxes[i].second.apart(boxes[j].second))
            << boxes[i].first << " runs into " << boxes[j].first;
      }
    }
  }
}

}  // namespace
