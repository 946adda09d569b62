// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using namespace wordsdb;

// A list that passes: 42 categories with two words each in both languages, the
// least a board and the two boards before it need.
WordList playableList(int categories = kCategoriesNeeded) {
  // Category c gets words 2c-1 and 2c, so words[0] and words[1] are in category 1 and words[5] is
  // in category 3; the tests below rely on these places. The default of 42 categories makes 84
  // words.
  WordList list;
  for (int c = 1; c <= categories; ++c) {
    const auto n = std::to_string(c);
    list.categories.push_back({c, "кат" + n, "cat" + n});
    for (int k = 0; k < 2; ++k) {
      const int64_t id = int64_t(list.words.size()) + 1;
      const auto w = std::to_string(id);
      list.words.push_back({id, "слово" + w, "word" + w});
      list.links.push_back({int64_t(list.links.size()) + 1, id, c});
    }
  }
  return list;
}

void link(WordList& list, int64_t word, int64_t category) {
  list.links.push_back({int64_t(list.links.size()) + 1, word, category});
}

TEST(WordCheck, TheSmallestPlayableListPasses) {
  const auto report = checkWordList(playableList(), EstimatedWidth());
  EXPECT_FALSE(report.hasHardErrors());
  for (const Lang lang : kLanguages) {
    const auto& l = report.language(lang);
    EXPECT_EQ(l.playableCategories, kCategoriesNeeded);
    EXPECT_EQ(l.usableWords, 2 * kCategoriesNeeded);
    EXPECT_TRUE(l.shortCategories.empty());
  }
}

// The estimate's widths, taken as if measured with a face: what they call too
// wide then fails the list.
struct MeasuredEstimate : EstimatedWidth {
  bool measured() const override { return true; }
};

// One way to break a passing list: `spoil` makes the change, and `reported` says whether the
// report shows that very error, so that a failure for another reason does not count.
struct HardError {
  const char* what;
  std::function<void(WordList&)> spoil;
  std::function<bool(const CheckReport&)> reported;
};

TEST(WordCheck, EachHardErrorFailsTheList) {
  // The return type is spelled out because the lambda would otherwise return a copy of the
  // LanguageReport. The cases capture ru and en by reference, so both must be declared before the
  // table and outlive it.
  const auto ru = [](const CheckReport& r) -> const LanguageReport& {
    return r.language(Lang::ru);
  };
  const auto en = [](const CheckReport& r) -> const LanguageReport& {
    return r.language(Lang::en);
  };
  // A case may set off more than the error it is named for: giving words[1] the id 1 also leaves
  // the link of word 2 without a word. Some cases also show how far a change reaches: without the
  // English text of word 1, category 1 has one English word left, so English drops to 41 playable
  // categories while Russian has no hard error.
  const HardError cases[] = {
      {"41 categories", [](WordList& l) { l = playableList(kCategoriesNeeded - 1); },
       [&](const CheckReport& r) {
         return ru(r).playableCategories == 41 && en(r).hasHardErrors();
       }},
      {"a category down to one English word", [](WordList& l) { l.words[0].word_en.reset(); },
       [&](const CheckReport& r) {
         return en(r).playableCategories == 41 && !ru(r).hasHardErrors() &&
                en(r).shortCategories == std::vector<int64_t>{1};
       }},
      {"an empty English text counts as none", [](WordList& l) { l.words[0].word_en = ""; },
       [&](const CheckReport& r) { return en(r).playableCategories == 41; }},
      {"duplicate text", [](WordList& l) { l.words[5].word_ru = "слово1"; },
       [&](const CheckReport& r) {
         return ru(r).duplicateTexts.size() == 1 && en(r).duplicateTexts.empty();
       }},
      {"duplicate text in another letter case", [](WordList& l) { l.words[5].word_en = "Word1"; },
       [&](const CheckReport& r) {
         return en(r).duplicateTexts == std::vector<std::string>{"word1 / Word1"};
       }},
      {"duplicate text spelled with е for ё",
       [](WordList& l) {
         l.words[0].word_ru = "ёж";
         l.words[5].word_ru = "еж";
       },
       [&](const CheckReport& r) { return ru(r).duplicateTexts.size() == 1; }},
      {"link to a missing word", [](WordList& l) { link(l, 999, 1); },
       [](const CheckReport& r) { return r.danglingLinks.size() == 1; }},
      {"link to a missing category", [](WordList& l) { link(l, 1, 999); },
       [](const CheckReport& r) { return r.danglingLinks.size() == 1; }},
      {"link to category 0", [](WordList& l) { link(l, 1, 0); },
       [](const CheckReport& r) { return r.categoryZeroUsed; }},
      {"a row for category 0",
       [](WordList& l) {
         l.categories.push_back({0, "ноль", "zero"});
       },
       [](const CheckReport& r) { return r.categoryZeroUsed; }},
      {"a word linked twice to one category", [](WordList& l) { link(l, 1, 1); },
       [](const CheckReport& r) { return r.repeatedLinks.size() == 1; }},
      {"a word without a category",
       [](WordList& l) {
         l.words.push_back({500, "сирота", "orphan"});
       },
       [](const CheckReport& r) { return r.wordsWithoutCategory == std::vector<int64_t>{500}; }},
      {"a word without any text",
       [](WordList& l) {
         l.words.push_back({500, {}, {}});
         link(l, 500, 1);
       },
       [](const CheckReport& r) { return r.wordsWithoutText == std::vector<int64_t>{500}; }},
      {"two words with one id", [](WordList& l) { l.words[1].id = 1; },
       [](const CheckReport& r) { return r.repeatedIds == std::vector<int64_t>{1}; }},
      {"a category with English words but no English name",
       [](WordList& l) { l.categories[2].name_en.reset(); },
       [&](const CheckReport& r) { return en(r).unnamedCategories == std::vector<int64_t>{3}; }},
      {"a word too wide for a tile", [](WordList& l) { l.words[0].word_ru = std::string(40, 'o'); },
       [&](const CheckReport& r) { return ru(r).tooWideWords.size() == 1; }},
      {"a category name too wide for the pop-up",
       [](WordList& l) { l.categories[0].name_en = std::string(40, 'o'); },
       [&](const CheckReport& r) { return en(r).tooWideNames.size() == 1; }},
  };
  for (const auto& c : cases) {
    auto list = playableList();
    c.spoil(list);
    // The two overwide cases need MeasuredEstimate; with EstimatedWidth they would be mere
    // warnings and the list would pass.
    const auto report = checkWordList(list, MeasuredEstimate());
    EXPECT_TRUE(report.hasHardErrors()) << c.what;
    EXPECT_TRUE(c.reported(report)) << c.what;
  }
}

// Category 100 has two Russian words and no English ones. Russian goes from 42 to 43 playable
// categories; English lists it as short but keeps its 42, and the missing English name is no error
// while no English word needs it.
TEST(WordCheck, ACategoryInOneLanguageOnlyIsNoErrorInTheOther) {
  auto list = playableList();
  list.categories.push_back({100, "Поговорки", {}});
  list.words.push_back({500, "авось", {}});
  list.words.push_back({501, "небось", {}});
  link(list, 500, 100);
  link(list, 501, 100);
  const auto report = checkWordList(list, EstimatedWidth());
  EXPECT_FALSE(report.hasHardErrors());
  EXPECT_EQ(report.language(Lang::ru).playableCategories, kCategoriesNeeded + 1);
  EXPECT_EQ(report.language(Lang::en).shortCategories, std::vector<int64_t>{100});
}

// Word 1 ends up in categories 1 and 2, word 3 in 2 and 1. In Russian both count, 2 of 84 words;
// in English word 3 has no text left, so only word 1 counts.
TEST(WordCheck, CountsWordsInSeveralCategoriesPerLanguage) {
  auto list = playableList();
  link(list, 1, 2);  // has text in both languages
  link(list, 3, 1);
  list.words[2].word_en.reset();  // word 3 is Russian only now
  const auto report = checkWordList(list, EstimatedWidth());
  EXPECT_EQ(report.language(Lang::ru).sharedWords, 2);
  EXPECT_EQ(report.language(Lang::en).sharedWords, 1);
  EXPECT_DOUBLE_EQ(report.language(Lang::ru).sharedShare(), 2.0 / 84);
}

// The border lies between 14 and 15 characters: the first two texts have 14 and go unreported, the
// third has 15 and is listed.
TEST(WordCheck, LongWordsAreReportedButPass) {
  auto list = playableList();
  list.words[0].word_en = "hippopotamuses";  // 14 characters
  list.words[1].word_en = "refrigerators!";
  list.words[2].word_en = "photosynthesis!";  // 15
  const auto report = checkWordList(list, EstimatedWidth());
  EXPECT_FALSE(report.hasHardErrors());
  EXPECT_EQ(report.language(Lang::en).longWords, std::vector<std::string>{"photosynthesis!"});
}

TEST(TileWidth, TheEstimateCountsCharactersNotBytes) {
  const EstimatedWidth width;
  // Both texts are two characters, though "ёж" takes four bytes in UTF-8 and "ab" two.
  EXPECT_DOUBLE_EQ(width.width("ёж", 32), width.width("ab", 32));
  // 21 characters fit at 70 %, 22 do not.
  EXPECT_LE(width.width(std::string(21, 'a'), kTileTextSize), kWidestTileText);
  EXPECT_GT(width.width(std::string(22, 'a'), kTileTextSize), kWidestTileText);
}

TEST(TileWidth, TheTileFaceMeasuresNarrowAndWideLettersApart) {
  const auto font = std::filesystem::path(BRIND_SOURCE_DIR) / "assets/fonts/Neucha-Regular.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no tile face at " << font;
  const auto width = openFontWidth(font);
  EXPECT_LT(width->width("iiiiiiiiii", 32), width->width("шшшшшшшшшш", 32));
  EXPECT_GT(width->width("шшшшшшшшшш", 42), width->width("шшшшшшшшшш", 32));
  // Twenty-five "ш" are far too wide for a tile, though a 25-letter word of
  // narrow letters would fit.
  auto list = playableList();
  // "ш" is two bytes in UTF-8, so the fill constructor of std::string cannot repeat it. Word 2 has
  // as many letters, but narrow ones; a measure that only counted characters would treat both
  // alike.
  list.words[0].word_ru = std::string();
  for (int i = 0; i < 25; ++i) list.words[0].word_ru->append("ш");
  list.words[1].word_ru = std::string(25, 'i');
  const auto report = checkWordList(list, *width);
  EXPECT_EQ(report.language(Lang::ru).tooWideWords,
            std::vector<std::string>{*list.words[0].word_ru});
}

TEST(TileWidth, AnEstimatedOverflowIsOnlyAWarning) {
  // The estimate errs on the wide side, so it must not fail a word the face fits.
  auto list = playableList();
  // Forty characters are well past the 21 that the estimate lets onto a tile, so the word is
  // listed as too wide without becoming a hard error.
  list.words[0].word_ru = std::string(40, 'i');
  list.categories[0].name_en = std::string(40, 'i');
  const auto report = checkWordList(list, EstimatedWidth());
  EXPECT_FALSE(report.hasHardErrors());
  EXPECT_EQ(report.language(Lang::ru).tooWideWords.size(), 1u);
  EXPECT_EQ(report.language(Lang::en).tooWideNames.size(), 1u);
  std::ostringstream out;
  printReport(out, report);
  EXPECT_NE(out.str().find("words maybe too wide (estimated)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\nOK\n"), std::string::npos) << out.str();
}

TEST(TileWidth, TheFaceIsFoundInTheTreeOrTheBuildFromAnyFolderBelow) {
  // Outside the build, whose own face would be found above any folder in it.
  const auto root = std::filesystem::temp_directory_path() /
                    ("wordsdb_face_search_" + std::to_string(::getpid()));
  // A folder left by an earlier run with the same process id could hold faces, and the first
  // search must find none.
  std::filesystem::remove_all(root);
  const auto deep = root / "tree" / "build" / "tools" / "wordsdb";
  std::filesystem::create_directories(deep);
  EXPECT_EQ(findTileFace(deep), std::nullopt);
  // The order matters: the face under tree/assets is found first, then the one under tree/build
  // takes over because it is nearer to the start. Put the other way round, the second check would
  // fail, as the build's face would still win.
  for (const char* fonts : {"tree/assets/fonts", "tree/build/resources/fonts"}) {
    std::filesystem::create_directories(root / fonts);
    std::ofstream(root / fonts / kTileFaceFile) << "face";
    // The nearest one wins: the build's face once it is there.
    EXPECT_EQ(findTileFace(deep), root / fonts / kTileFaceFile) << fonts;
  }
  // Started from the tree itself, the search does not go down into build, so the source face is
  // the answer again.
  EXPECT_EQ(findTileFace(root / "tree"), root / "tree/assets/fonts" / kTileFaceFile);
  std::filesystem::remove_all(root);
}

TEST(TileWidth, AMissingFontFileIsAnError) {
  EXPECT_THROW(openFontWidth("/nonexistent/face.ttf"), std::runtime_error);
}

}  // namespace
