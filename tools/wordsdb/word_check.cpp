// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_check.h"

#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "wordsdb/utf8_text.h"

namespace wordsdb {
namespace {

// Called once per table, so a word and a category may have the same id. An id used three times is
// listed twice, once for each row after the first.
template <typename Row>
void collectRepeatedIds(const std::vector<Row>& rows, std::vector<int64_t>& out) {
  std::set<int64_t> seen;
  for (const auto& row : rows) {
    if (!seen.insert(row.id).second) out.push_back(row.id);
  }
}

// The links that hold, as lookups from both ends.
struct Index {
  // The pointers here and in words lead into the checked list, which must stay alive and unchanged
  // while the index is used. Where an id is repeated, the first row wins.
  std::map<int64_t, const Category*> categories;
  std::map<int64_t, const Word*> words;
  std::map<int64_t, std::vector<int64_t>> categoriesOfWord;
  std::map<int64_t, std::vector<int64_t>> wordsOfCategory;
};

Index buildIndex(const WordList& list, CheckReport& report) {
  Index index;
  for (const auto& c : list.categories) {
    index.categories.emplace(c.id, &c);
    if (c.id == 0) report.categoryZeroUsed = true;
  }
  for (const auto& w : list.words) index.words.emplace(w.id, &w);
  std::set<std::pair<int64_t, int64_t>> linked;
  for (const auto& l : list.links) {
    if (l.category == 0) report.categoryZeroUsed = true;
    // Skipping these links is what lets checkCategories look words up with at() without an
    // exception.
    if (!index.words.count(l.word) || !index.categories.count(l.category)) {
      report.danglingLinks.push_back(l.id);
      continue;
    }
    // Counted twice, a category with a single word would seem to have the two words it needs to be
    // playable, and a word in one category would seem shared.
    if (!linked.insert({l.word, l.category}).second) {
      report.repeatedLinks.push_back(l.id);
      continue;
    }
    index.categoriesOfWord[l.word].push_back(l.category);
    index.wordsOfCategory[l.category].push_back(l.word);
  }
  for (const auto& w : list.words) {
    // A word whose links all dangle is reported here as well, since none of them reached the
    // index.
    if (!index.categoriesOfWord.count(w.id)) report.wordsWithoutCategory.push_back(w.id);
    if (!w.usableIn(Lang::ru) && !w.usableIn(Lang::en)) report.wordsWithoutText.push_back(w.id);
  }
  return index;
}

// Counts each category's words usable in one language and sorts the category by that count. With 0
// words it is short, but a missing name is not held against it; with 1 it is short and needs a
// name; from 2 on it is playable.
void checkCategories(const Index& index, const TextWidth& width, LanguageReport& out) {
  const Lang lang = out.lang;
  for (const auto& [id, category] : index.categories) {
    // Category 0 is an error of its own, recorded by buildIndex, so it does not add to the counts.
    if (id == 0) continue;
    int usable = 0;
    if (const auto found = index.wordsOfCategory.find(id); found != index.wordsOfCategory.end()) {
      for (const auto word : found->second) usable += index.words.at(word)->usableIn(lang);
    }
    const auto& name = category->name(lang);
    const bool named = name && !name->empty();
    if (usable > 0) ++out.categoriesWithWords;
    if (usable >= 2) ++out.playableCategories;
    if (usable < 2) out.shortCategories.push_back(id);
    if (usable > 0 && !named) out.unnamedCategories.push_back(id);
    if (named && width.width(*name, kPopupTextSize) > kWidestPopupText)
      out.tooWideNames.push_back(*name);
  }
}

// Walks the list rather than the index, so two rows with the same id are both counted and their
// texts compared.
void checkWords(const WordList& list, const Index& index, const TextWidth& width,
                LanguageReport& out) {
  const Lang lang = out.lang;
  // Texts gathered under their comparison key: "Ёж" and "еж" both land under "еж" and are later
  // reported as "Ёж / еж".
  std::map<std::string, std::vector<std::string>> byKey;
  for (const auto& w : list.words) {
    if (!w.usableIn(lang)) continue;
    // Relies on the usableIn test above; a word without a text in this language must not get this
    // far.
    const std::string& text = *w.text(lang);
    ++out.usableWords;
    if (const auto cats = index.categoriesOfWord.find(w.id);
        cats != index.categoriesOfWord.end() && cats->second.size() >= 2)
      ++out.sharedWords;
    byKey[comparisonKey(text)].push_back(text);
    if (width.width(text, kTileTextSize) > kWidestTileText) out.tooWideWords.push_back(text);
    // Length is counted in characters, not bytes, as a Russian letter takes two bytes. Long words
    // are listed for information and do not fail the check.
    if (codePointCount(text) > kComfortableLength) out.longWords.push_back(text);
  }
  for (const auto& [key, texts] : byKey) {
    if (texts.size() < 2) continue;
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : " / ") + t;
    out.duplicateTexts.push_back(joined);
  }
}

// The count comes first, then one item per line. The error mark appears only for a list that is
// both hard and not empty, so callers should pass hard for the findings hasHardErrors counts.
template <typename T>
void printList(std::ostream& out, const char* label, const std::vector<T>& items,
               bool hard = false) {
  out << "  " << std::left << std::setw(34) << label << items.size();
  if (hard && !items.empty()) out << "  << error";
  out << '\n';
  for (const auto& item : items) out << "      " << item << '\n';
}

}  // namespace

bool LanguageReport::hasHardErrors() const {
  // Widths count as errors only when they were measured with the font; an estimate may be wrong
  // about a word that fits.
  const bool tooWide = !tooWideWords.empty() || !tooWideNames.empty();
  return playableCategories < kCategoriesNeeded || !duplicateTexts.empty() ||
         !unnamedCategories.empty() || (tooWide && !widthsEstimated);
}

// One failing language fails the whole list, even if the other has no errors.
bool CheckReport::hasHardErrors() const {
  for (const auto& l : languages) {
    if (l.hasHardErrors()) return true;
  }
  return !danglingLinks.empty() || !repeatedLinks.empty() || !wordsWithoutCategory.empty() ||
         !wordsWithoutText.empty() || categoryZeroUsed || !repeatedIds.empty();
}

CheckReport checkWordList(const WordList& list, const TextWidth& width) {
  CheckReport report;
  collectRepeatedIds(list.categories, report.repeatedIds);
  collectRepeatedIds(list.words, report.repeatedIds);
  collectRepeatedIds(list.links, report.repeatedIds);
  const Index index = buildIndex(list, report);
  for (const Lang lang : kLanguages) {
    LanguageReport& l = report.languages.emplace_back();
    // Language and width kind must be set before the two checks run, since both read the language
    // from this report.
    l.lang = lang;
    l.widthsEstimated = !width.measured();
    checkCategories(index, width, l);
    checkWords(list, index, width, l);
  }
  return report;
}

void printReport(std::ostream& out, const CheckReport& report) {
  for (const auto& l : report.languages) {
    out << "[" << langCode(l.lang) << "]\n";
    out << "  " << std::left << std::setw(34) << "categories with words" << l.categoriesWithWords
        << '\n';
    // The left alignment set above stays in force on the stream, while setw has to be repeated
    // because it covers one output only.
    out << "  " << std::setw(34) << "usable words" << l.usableWords << '\n';
    out << "  " << std::setw(34) << "categories with 2+ usable words" << l.playableCategories
        << " (a board needs " << kCategoriesNeeded << ")"
        << (l.playableCategories < kCategoriesNeeded ? "  << error" : "") << '\n';
    printList(out, "categories with < 2 usable words", l.shortCategories);
    // A separate stream keeps the fixed one-decimal format from sticking to out.
    std::ostringstream share;
    share << l.sharedWords << " (" << std::fixed << std::setprecision(1) << 100.0 * l.sharedShare()
          << " % of the words)";
    out << "  " << std::setw(34) << "words in several categories" << share.str() << '\n';
    printList(out, "duplicate texts", l.duplicateTexts, true);
    printList(out, "unnamed categories", l.unnamedCategories, true);
    // Estimated widths get softer labels and no error mark, in line with hasHardErrors, which
    // ignores them.
    if (l.widthsEstimated) {
      printList(out, "words maybe too wide (estimated)", l.tooWideWords);
      printList(out, "names maybe too wide (estimated)", l.tooWideNames);
    } else {
      printList(out, "words too wide for a tile", l.tooWideWords, true);
      printList(out, "names too wide for the pop-up", l.tooWideNames, true);
    }
    printList(out, "long words (still readable)", l.longWords);
  }
  out << "[both languages]\n";
  printList(out, "dangling links", report.danglingLinks, true);
  printList(out, "repeated links", report.repeatedLinks, true);
  printList(out, "words without a category", report.wordsWithoutCategory, true);
  printList(out, "words without any text", report.wordsWithoutText, true);
  printList(out, "ids used twice in a table", report.repeatedIds, true);
  out << "  " << std::setw(34) << "category 0 used"
      << (report.categoryZeroUsed ? "yes  << error" : "no") << '\n';
  out << (report.hasHardErrors() ? "FAILED" : "OK") << '\n';
}

}  // namespace wordsdb
