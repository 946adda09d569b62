// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content check of a word list: what a board needs from it in each language,
// and what would look wrong or break on the screen.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wordsdb/text_width.h"
#include "wordsdb/word_list.h"

namespace wordsdb {

// A board takes 14 categories with two words each, and the two boards before it
// exclude up to 28 more.
inline constexpr int kCategoriesNeeded = 14 + 28;

// A tile is 246 units wide and its word is shrunk to fit with 3 units on each
// side; below 70 % the word is too small to read.
inline constexpr int kTileTextSize = 32;
inline constexpr double kTileWidth = 246;
inline constexpr double kTileMargins = 6;
inline constexpr double kSmallestTileScale = 0.7;
inline constexpr double kWidestTileText = kTileWidth / kSmallestTileScale - kTileMargins;
// Words longer than this are allowed but harder to read at a glance.
inline constexpr size_t kComfortableLength = 14;

// The pair pop-up shows the category name unscaled on a 506-unit frame.
inline constexpr int kPopupTextSize = 42;
inline constexpr double kWidestPopupText = 506 - 2 * 20;

struct LanguageReport {
  Lang lang = Lang::ru;
  int categoriesWithWords = 0;
  int usableWords = 0;
  int playableCategories = 0;            // with at least two usable words
  std::vector<int64_t> shortCategories;  // fewer than two usable words (ids)
  int sharedWords = 0;                   // usable words in two or more categories
  std::vector<std::string> duplicateTexts;
  std::vector<int64_t> unnamedCategories;  // with usable words but no name
  std::vector<std::string> tooWideWords;
  std::vector<std::string> longWords;
  std::vector<std::string> tooWideNames;
  // The widths were only estimated: too wide means "may be too wide".
  bool widthsEstimated = false;

  double sharedShare() const { return usableWords ? double(sharedWords) / usableWords : 0; }
  bool hasHardErrors() const;
};

struct CheckReport {
  std::vector<LanguageReport> languages;  // ru, then en
  std::vector<int64_t> danglingLinks;     // link ids naming a missing word or category
  std::vector<int64_t> repeatedLinks;     // a word linked twice to one category
  std::vector<int64_t> wordsWithoutCategory;
  std::vector<int64_t> wordsWithoutText;
  bool categoryZeroUsed = false;
  std::vector<int64_t> repeatedIds;  // ids used by two rows of one table

  bool hasHardErrors() const;
  const LanguageReport& language(Lang lang) const { return languages[lang == Lang::ru ? 0 : 1]; }
};

CheckReport checkWordList(const WordList& list, const TextWidth& width);

// The full report, ending with the verdict.
void printReport(std::ostream& out, const CheckReport& report);

}  // namespace wordsdb
