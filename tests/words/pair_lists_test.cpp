// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/pair_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace wordsdb;

// A drummer and his drum share Music; black tea and asphalt share nothing; a
// lime is a fruit and a green thing, as its ё-less name shows.
WordList smallList() {
  WordList list;
  list.categories = {{1, "Музыка", "Music"}, {2, "Чай", "Tea"}, {3, "Дорога", "Road"}};
  list.words = {{1, "барабанщик", "drummer"},
                {2, "барабан", "drum"},
                {3, "чёрный чай", "black tea"},
                {4, "асфальт", "asphalt"},
                {5, "ёж", "-"}};
  list.words[4].word_en = std::nullopt;
  list.links = {{1, 1, 1}, {2, 2, 1}, {3, 3, 2}, {4, 4, 3}, {5, 5, 3}};
  return list;
}

std::vector<ListedPair> parse(const std::string& text, std::vector<SourceError>& errors) {
  return parsePairList({"pairs.list", text}, errors);
}

TEST(PairLists, EachLineNamesItsLanguageAndTwoTexts) {
  std::vector<SourceError> errors;
  const auto pairs = parse(
      "# a comment\n\nru: барабанщик / барабан\r\nen:  black tea / asphalt \n"
      "drummer / drum\nde: Trommel / Trommler\nru: барабан /\nen: drum\n",
      errors);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].lang, Lang::ru);
  EXPECT_EQ(pairs[0].second, "барабан");
  EXPECT_EQ(pairs[1].lang, Lang::en);
  EXPECT_EQ(pairs[1].first, "black tea");
  EXPECT_EQ(pairs[1].line, 4);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].line, 5);
  EXPECT_EQ(errors[3].line, 8);
}

TEST(PairLists, APairFailsWhenItsWordsDoNotMeetAsListed) {
  struct Case {
    const char* line;
    bool mustShare;
    const char* reason;  // empty when the pair holds
  };
  const Case cases[] = {
      {"en: drummer / drum", true, ""},
      {"ru: Барабанщик / барабан", true, ""},  // letter case aside
      {"en: black tea / asphalt", true, "share no category"},
      {"en: black tea / asphalt", false, ""},
      {"en: drummer / drum", false, "share a category"},
      {"ru: еж / асфальт", true, ""},  // ё aside
      {"ru: барабан / гитара", true, "\"гитара\" is not in the list"},
      {"en: ёж / drum", false, "\"ёж\" is not in the list"},  // no English text
  };
  const WordList list = smallList();
  for (const auto& c : cases) {
    std::vector<SourceError> errors;
    const auto failures = checkPairs(list, parse(c.line, errors), c.mustShare);
    ASSERT_TRUE(errors.empty()) << c.line;
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(failures.empty()) << c.line;
    } else {
      ASSERT_EQ(failures.size(), 1u) << c.line;
      EXPECT_EQ(failures[0].reason, c.reason) << c.line;
    }
  }
}

}  // namespace
