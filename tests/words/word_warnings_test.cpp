// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_warnings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace wordsdb;

struct Resemblance {
  const char* a;
  const char* b;
  bool related;
};

TEST(RelatedWords, HeadWordsAndStemsLookRelated) {
  const Resemblance cases[] = {
      {"медведь", "белый медведь", true},  // a kind of the thing
      {"Очки", "солнечные очки", true},    // letter case aside
      {"фото", "фотография", true},        // a short form
      {"уголь", "уголек", true},           // a diminutive, by its stem
      {"звёзды", "звезда", true},          // ё counts as е
      {"glasses", "sunglasses", true},     // an English compound
      {"duck", "Peking duck", true},
      {"белый гриб", "белый медведь", false},  // only a modifier in common
      {"кот", "котел", false},                 // too short to be a stem
      {"утка", "маршрутка", false},            // Russian words do not end in a word
      {"рыба", "рыба", true},
      {"кит", "кот", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looksRelated(c.a, c.b), c.related) << c.a << " / " << c.b;
    EXPECT_EQ(looksRelated(c.b, c.a), c.related) << c.b << " / " << c.a;
  }
}

// A small list in which each warning shows once:
//   Звери (1): медведь, волк, лиса     Полярные (2): белый медведь, песец
//   Хищники (3): волк, лиса            (medved lacks it, though his fellows have it)
//   Лесные (4): медведь, волк, лиса, еж, белка (Звери lies inside it)
WordList forest() {
  WordList list;
  list.categories = {{1, "Звери", "Beasts"},
                     {2, "Полярные", "Polar"},
                     {3, "Хищники", "Hunters"},
                     {4, "Лесные", "Forest"}};
  list.words = {{1, "медведь", "bear"},     {2, "волк", "wolf"},
                {3, "лиса", "fox"},         {4, "белый медведь", "polar bear"},
                {5, "песец", "arctic fox"}, {6, "еж", "hedgehog"},
                {7, "белка", "squirrel"}};
  const std::vector<std::pair<int64_t, int64_t>> links = {{1, 1}, {2, 1}, {3, 1}, {4, 2},
                                                          {5, 2}, {2, 3}, {3, 3}, {1, 4},
                                                          {2, 4}, {3, 4}, {6, 4}, {7, 4}};
  for (const auto& [word, category] : links)
    list.links.push_back({int64_t(list.links.size()) + 1, word, category});
  return list;
}

TEST(EditorWarnings, ReportEachKindOfGapOnce) {
  const auto warnings = findEditorWarnings(forest());
  // "bear" / "polar bear" and "fox" / "arctic fox" in English, "медведь" /
  // "белый медведь" in Russian: none of them share a category.
  ASSERT_EQ(warnings.relatedWords.size(), 3u);
  EXPECT_EQ(warnings.relatedWords[0].lang, Lang::ru);
  EXPECT_EQ(warnings.relatedWords[0].first, 1);
  EXPECT_EQ(warnings.relatedWords[0].second, 4);

  ASSERT_EQ(warnings.nestedCategories.size(), 3u);
  // Хищники inside Звери (and Лесные), Звери inside Лесные.
  for (const auto& n : warnings.nestedCategories) {
    EXPECT_TRUE((n.inner == 1 && n.outer == 4) || (n.inner == 3 && (n.outer == 1 || n.outer == 4)))
        << n.inner << " in " << n.outer;
  }

  ASSERT_EQ(warnings.missingSiblings.size(), 1u);
  EXPECT_EQ(warnings.missingSiblings[0].word, 1);
  EXPECT_EQ(warnings.missingSiblings[0].among, 1);
  EXPECT_EQ(warnings.missingSiblings[0].missing, 3);
}

TEST(EditorWarnings, RelatedWordsThatShareACategoryAreFine) {
  auto list = forest();
  list.links.push_back({100, 1, 2});  // the bear joins the polar animals
  list.links.push_back({101, 3, 2});  // and so does the fox
  const auto warnings = findEditorWarnings(list);
  EXPECT_TRUE(warnings.relatedWords.empty());
}

TEST(EditorWarnings, ReviewedPairsAreCountedNotListed) {
  std::vector<SourceError> errors;
  // Either order, any letter case.
  const auto reviewed = parseReviewedPairs(
      {"reviewed.list", "# looked at\nБелый медведь / медведь\nfox / Arctic fox\n"}, errors);
  EXPECT_TRUE(errors.empty());
  const auto warnings = findEditorWarnings(forest(), reviewed);
  ASSERT_EQ(warnings.relatedWords.size(), 1u);
  EXPECT_EQ(warnings.relatedWords[0].lang, Lang::en);  // bear / polar bear is still new
  EXPECT_EQ(warnings.reviewedRelatedWords, 2u);
}

TEST(EditorWarnings, AReviewedLineWithoutItsTwoTextsIsAnError) {
  for (const char* line : {"медведь", "медведь /", "/ медведь", "медведь/белый медведь"}) {
    std::vector<SourceError> errors;
    const auto reviewed = parseReviewedPairs({"reviewed.list", std::string("\n") + line}, errors);
    ASSERT_EQ(errors.size(), 1u) << line;
    EXPECT_EQ(errors[0].line, 2) << line;
    EXPECT_TRUE(reviewed.empty()) << line;
  }
}

TEST(EditorWarnings, ArePrintedWithBothLanguagesAndCategoryNames) {
  const auto list = forest();
  std::ostringstream out;
  printWarnings(out, list, findEditorWarnings(list));
  const auto text = out.str();
  EXPECT_NE(text.find("[ru] медведь / белый медведь"), std::string::npos) << text;
  EXPECT_NE(text.find("Хищники / Hunters  inside  Звери / Beasts"), std::string::npos) << text;
  EXPECT_NE(text.find("медведь | bear: the rest of Звери / Beasts is in Хищники / Hunters"),
            std::string::npos)
      << text;
}

}  // namespace
