// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/link_order.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace wordsdb;

// Category 1 holds 5 words, 2 holds 3, 3 holds 2; word 1 is in all three, listed
// from the widest to the narrowest as a file would list it.
WordList nestedList() {
  WordList list;
  for (int64_t c = 1; c <= 3; ++c) list.categories.push_back({c, "к", "c"});
  for (int64_t w = 1; w <= 5; ++w) list.words.push_back({w, "с", "w"});
  const std::vector<std::pair<int64_t, int64_t>> links = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                                                          {1, 2}, {2, 2}, {3, 2}, {1, 3}, {5, 3}};
  for (const auto& [word, category] : links)
    list.links.push_back({int64_t(list.links.size()) + 1, word, category});
  return list;
}

std::map<int64_t, std::vector<int64_t>> categoriesByWord(const WordList& list) {
  std::map<int64_t, std::vector<int64_t>> out;
  for (const auto& l : list.links) out[l.word].push_back(l.category);
  return out;
}

TEST(LinkOrder, EachWordGoesFromItsNarrowestCategoryToItsWidest) {
  auto list = nestedList();
  orderLinksMostSpecificFirst(list);
  const auto byWord = categoriesByWord(list);
  EXPECT_EQ(byWord.at(1), (std::vector<int64_t>{3, 2, 1}));
  EXPECT_EQ(byWord.at(2), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(byWord.at(5), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(byWord.at(4), (std::vector<int64_t>{1}));
  // Every link is kept, numbered anew in the stored order, word after word.
  ASSERT_EQ(list.links.size(), 10u);
  for (size_t i = 0; i < list.links.size(); ++i) {
    EXPECT_EQ(list.links[i].id, int64_t(i) + 1);
    if (i > 0) {
      EXPECT_LE(list.links[i - 1].word, list.links[i].word);
    }
  }
}

TEST(LinkOrder, CategoriesOfOneSizeKeepTheirSourceOrder) {
  auto list = nestedList();
  // Category 4, as large as category 2, is listed first for word 2.
  list.categories.push_back({4, "к", "c"});
  list.links.insert(list.links.begin(), {{100, 2, 4}, {101, 3, 4}, {102, 4, 4}});
  orderLinksMostSpecificFirst(list);
  EXPECT_EQ(categoriesByWord(list).at(2), (std::vector<int64_t>{4, 2, 1}));
}

}  // namespace
