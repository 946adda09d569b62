// SPDX-License-Identifier: GPL-3.0-or-later
// The records in the real game binary, through the automation driver: a zen
// game that runs out of time sets the longest-game record and marks it, and
// the menu's leaderboard button then shows it, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::string> textsNamed(const json& dump, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& node : nodes(dump, [&](const json& n) { return n.value("name", "") == name; })) {
    out.push_back(node.value("text", ""));
  }
  return out;
}

TEST(RecordsThroughTheBinary, AZenGameSetsARecordThatTheLeaderboardShows) {
  const struct {
    const char* language;
    const char* none;
    const char* mark;
    const char* title;
    const char* label;
  } cases[] = {
      {"en", "No records yet.", "New record: longest game!", "Records", "Zen: longest game"},
      {"ru", "Рекордов пока нет.", "Новый рекорд: самая долгая игра!", "Рекорды",
       "Дзен: самая долгая игра"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Install install;
    const std::vector<std::string> menu = {"--language", c.language};
    // The intro, then the menu: where the leaderboard is, and nothing behind it yet.
    const auto first = play(install, 1, "advance 6400\ndump\n", menu);
    ASSERT_EQ(first.size(), 3u);
    const std::string leaderboard = centre(named(first[1], "leaderboard"));
    const auto empty = play(install, 1, "advance 6400\ntap " + leaderboard + "\ndump\n", menu);
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(textsNamed(empty[2], "no-records"), std::vector<std::string>{c.none});

    // Zen without a pair: the clock runs out after its 30 seconds.
    const auto zen = play(install, 1, "advance 6400\nadvance 32000\ndump\n",
                          {"--language", c.language, "--scene", "zen"});
    ASSERT_EQ(zen.size(), 4u);
    EXPECT_EQ(named(zen[2], "result-window")["fields"]["result"], "game-over");
    EXPECT_EQ(textsNamed(zen[2], "new-record"), std::vector<std::string>{c.mark});

    const auto shown = play(install, 1, "advance 6400\ntap " + leaderboard + "\ndump\n", menu);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(textsNamed(shown[2], "records-title"), std::vector<std::string>{c.title});
    const auto labels = textsNamed(shown[2], "record-label");
    const auto values = textsNamed(shown[2], "record-value");
    ASSERT_EQ(labels.size(), values.size());
    const auto at = std::find(labels.begin(), labels.end(), c.label);
    ASSERT_NE(at, labels.end());
    const std::string value = values[at - labels.begin()];
    EXPECT_TRUE(value.starts_with("0:3")) << value << ": about 31 s on the clock";
  }
}

}  // namespace
