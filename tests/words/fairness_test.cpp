// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/fairness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace wordsdb;

const std::map<std::string, int64_t> kKeys = {{"beasts", 1}, {"polar", 2}, {"birds", 3}};

// Звери (1): медведь, волк; Полярные (2): белый медведь, песец, пингвин;
// Птицы (3): пингвин, орел. The penguin is a polar bird.
WordList animals() {
  WordList list;
  list.categories = {{1, "Звери", "Beasts"}, {2, "Полярные", "Polar"}, {3, "Птицы", "Birds"}};
  list.words = {
      {1, "медведь", "bear"}, {2, "волк", "wolf"},       {3, "белый медведь", "polar bear"},
      {4, "песец", {}},       {5, "пингвин", "penguin"}, {6, "орел", "eagle"}};
  // Word 5 is in a wanted and in an excluded category at once, which shows that the exclusion
  // wins.
  const std::vector<std::pair<int64_t, int64_t>> links = {{1, 1}, {2, 1}, {3, 2}, {4, 2},
                                                          {5, 2}, {5, 3}, {6, 3}};
  for (const auto& [word, category] : links)
    list.links.push_back({int64_t(list.links.size()) + 1, word, category});
  return list;
}

TEST(Fairness, CountsPairsOfAKindThatShareNothing) {
  const auto kinds =
      parseKinds({"kinds.list", "# animals\nAnimals | beasts polar | birds\n"}, kKeys);
  ASSERT_TRUE(kinds.errors.empty());
  const auto rows = measureFairness(animals(), kinds.kinds);
  ASSERT_EQ(rows.size(), 2u);
  // Russian: медведь, волк, белый медведь, песец (the penguin is left out with
  // the birds): 6 pairs, of which the two within a category pair.
  EXPECT_EQ(rows[0].lang, Lang::ru);
  EXPECT_EQ(rows[0].words, 4u);
  EXPECT_EQ(rows[0].pairs, 6u);
  EXPECT_EQ(rows[0].pairsSharingNothing, 4u);
  EXPECT_TRUE(rows[0].umbrellas.empty());
  // English lacks the arctic fox: 3 words, 3 pairs, one of them a pair.
  EXPECT_EQ(rows[1].lang, Lang::en);
  EXPECT_EQ(rows[1].pairs, 3u);
  EXPECT_DOUBLE_EQ(rows[1].share(), 2.0 / 3);
}

TEST(Fairness, AnUmbrellaCategoryBringsTheShareToNothing) {
  auto list = animals();
  list.categories.push_back({4, "Животные", "Animals"});
  // Category 4 has no key and the kind line does not name it; it comes in through the links alone.
  // All four measured words get it, so the 4 pairs that had nothing in common become 0. Ids from
  // 101 up stay clear of the 7 links already there.
  for (int64_t w = 1; w <= 4; ++w) list.links.push_back({100 + w, w, 4});
  const auto kinds = parseKinds({"kinds.list", "Animals | beasts polar | birds\n"}, kKeys);
  const auto rows = measureFairness(list, kinds.kinds);
  EXPECT_EQ(rows[0].pairsSharingNothing, 0u);
  EXPECT_EQ(rows[0].umbrellas, std::vector<int64_t>{4});
}

TEST(Fairness, BadKindLinesAreReportedWithTheirLine) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Animals", "a kind line is"},
      {"Animals | beasts | birds | polar", "a kind line is"},
      {" | beasts", "a kind line is"},
      {"Animals | beasts dragons", "unknown category \"dragons\""},
      {"Animals | beasts | unicorns", "unknown category \"unicorns\""},
      {"Animals |   ", "names no category"},
  };
  for (const auto& c : cases) {
    const auto kinds = parseKinds({"kinds.list", std::string("# first\n") + c.line + "\n"}, kKeys);
    ASSERT_EQ(kinds.errors.size(), 1u) << c.line;
    EXPECT_EQ(kinds.errors[0].line, 2) << c.line;
    EXPECT_NE(kinds.errors[0].message.find(c.message), std::string::npos)
        << c.line << ": " << kinds.errors[0].message;
    EXPECT_TRUE(kinds.kinds.empty()) << c.line;
  }
}

}  // namespace
