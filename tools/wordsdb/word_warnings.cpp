// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_warnings.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <set>
#include <string_view>

#include "wordsdb/utf8_text.h"

namespace wordsdb {
namespace {

// Anything else ends a token. Upper case and "ё" lie outside these ranges, so such a letter would
// split a word unless comparisonLetters has already replaced it.
bool isLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я') || (c >= U'0' && c <= U'9');
}

// Punctuation and spaces only separate, so a text without letters or digits gives no tokens, and
// related then finds nothing for it.
std::vector<std::u32string> tokens(std::string_view text) {
  std::vector<std::u32string> out;
  std::u32string current;
  for (const char32_t c : comparisonLetters(text)) {
    if (isLetter(c)) {
      current += c;
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next token
      // starts.
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// Below these lengths a shared beginning is chance ("кот" / "котел").
constexpr size_t kShortestHead = 3;
constexpr size_t kShortestStem = 4;

// The word without its ending vowels and signs: "уголь" -> "угол".
std::u32string_view stem(std::u32string_view token) {
  constexpr std::u32string_view kEndings = U"аеиоуыэюяьйъaeiouy";
  // Stripping stops at four characters even if another ending remains: "лилия" loses only its last
  // letter and becomes "лили".
  while (token.size() > kShortestStem && kEndings.find(token.back()) != std::u32string_view::npos)
    token.remove_suffix(1);
  return token;
}

// True for plain ASCII, digits included.
bool isLatin(std::u32string_view token) {
  return std::all_of(token.begin(), token.end(), [](char32_t c) { return c < 0x80; });
}

// `whole` begins `other` ("фото" / "фотография"), or its stem does ("уголь" /
// "уголек"), or, in English, ends it as the head of a compound ("glasses" /
// "sunglasses").
bool growsInto(std::u32string_view whole, std::u32string_view other) {
  // Equal words are left to related, which accepts them from three letters on; growth needs four,
  // so "кот" does not lead to "котел". A longer `whole` fails here, which is why related tries
  // both directions.
  if (whole.size() < kShortestStem || whole.size() > other.size() || whole == other) return false;
  // For "уголь" the stem is "угол", which begins "уголек" although the full word does not. The
  // stem counts only if something was stripped, as an unchanged one would repeat the first test.
  const auto s = stem(whole);
  return other.starts_with(whole) || (isLatin(other) && other.ends_with(whole)) ||
         (s.size() >= kShortestStem && s.size() < whole.size() && other.starts_with(s));
}

// A word of one token is the head word of a longer one ("медведь" / "белый
// медведь"); two words of one token each may share a stem. Longer words that
// only share a modifier ("белый гриб" / "белый медведь") are not related.
bool related(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
  if (a.size() == 1 && b.size() == 1)
    return (a[0] == b[0] && a[0].size() >= kShortestHead) || growsInto(a[0], b[0]) ||
           growsInto(b[0], a[0]);
  const auto headOf = [](const std::vector<std::u32string>& one,
                         const std::vector<std::u32string>& longer) {
    // The single token must equal a whole token of the other text, at whatever position; stems and
    // beginnings are not tried here.
    return one.size() == 1 && one[0].size() >= kShortestHead &&
           std::find(longer.begin(), longer.end(), one[0]) != longer.end();
  };
  return headOf(a, b) || headOf(b, a);
}

struct Links {
  std::map<int64_t, std::vector<int64_t>> categoriesOf;  // sorted
  std::map<int64_t, std::vector<int64_t>> wordsOf;       // sorted
};

Links collectLinks(const WordList& list) {
  Links links;
  for (const auto& l : list.links) {
    links.categoriesOf[l.word].push_back(l.category);
    links.wordsOf[l.category].push_back(l.word);
  }
  // Sorting makes the merge walk in shareAny and the binary search possible. Removing repeats
  // keeps a doubled link from inflating the sizes and overlap counts that are compared later.
  for (auto* table : {&links.categoriesOf, &links.wordsOf}) {
    for (auto& [key, ids] : *table) {
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
  }
  return links;
}

// Both lists must be sorted. The side with the smaller id advances: for 1, 4, 9 and 2, 4 it passes
// 1, then 2, and meets at 4. An empty list shares nothing.
bool shareAny(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) return true;
    *i < *j ? ++i : ++j;
  }
  return false;
}

void findRelatedWords(const WordList& list, const Links& links, const ReviewedPairs& reviewed,
                      EditorWarnings& out) {
  // The lookup returns a reference, so words without links need an empty list that outlives the
  // call.
  static const std::vector<int64_t> kNone;
  const auto categoriesOf = [&](int64_t word) -> const std::vector<int64_t>& {
    const auto found = links.categoriesOf.find(word);
    return found == links.categoriesOf.end() ? kNone : found->second;
  };
  for (const Lang lang : kLanguages) {
    struct Entry {
      int64_t id;
      std::string key;
      std::vector<std::u32string> tokens;
    };
    // Keys and tokens are prepared once per word, because the loops below compare each pair of
    // usable words and their cost grows with the square of the list.
    std::vector<Entry> words;
    for (const auto& w : list.words) {
      if (w.usableIn(lang))
        words.push_back({w.id, comparisonKey(*w.text(lang)), tokens(*w.text(lang))});
    }
    for (size_t i = 0; i < words.size(); ++i) {
      for (size_t j = i + 1; j < words.size(); ++j) {
        if (!related(words[i].tokens, words[j].tokens)) continue;
        // Tested before the reviewed pairs, so that a reviewed pair which already shares a
        // category is not counted.
        if (shareAny(categoriesOf(words[i].id), categoriesOf(words[j].id))) continue;
        if (reviewed.count({words[i].key, words[j].key})) {
          ++out.reviewedRelatedWords;
          continue;
        }
        out.relatedWords.push_back({lang, words[i].id, words[j].id});
      }
    }
  }
}

// Words two categories have in common, for every pair of categories that has some.
std::map<std::pair<int64_t, int64_t>, size_t> overlaps(const Links& links) {
  // Pairs are ordered, so each overlap is stored as (a, b) and as (b, a), letting the caller test
  // either category as the inner one. A word in three categories adds to six entries.
  std::map<std::pair<int64_t, int64_t>, size_t> common;
  for (const auto& [word, categories] : links.categoriesOf) {
    for (const auto a : categories) {
      for (const auto b : categories) {
        if (a != b) ++common[{a, b}];
      }
    }
  }
  return common;
}

void findNestedAndMissing(const Links& links, EditorWarnings& out) {
  // The lookup cannot miss: categories in the overlaps come from links, and collectLinks entered
  // each of those in wordsOf as well.
  const auto sizeOf = [&](int64_t category) { return links.wordsOf.at(category).size(); };
  for (const auto& [pair, common] : overlaps(links)) {
    const auto [inner, outer] = pair;
    const size_t innerSize = sizeOf(inner);
    const size_t outerSize = sizeOf(outer);
    // The inner category is nested when all its words are shared. Two categories with the same
    // words would match in both orders, so only the one with the lower id is taken as inner and
    // the pair appears once.
    if (common == innerSize && (innerSize < outerSize || (innerSize == outerSize && inner < outer)))
      out.nestedCategories.push_back({inner, outer, innerSize == outerSize});
    // Two fellows at least, or any two categories sharing a word would count.
    if (innerSize >= 3 && common == innerSize - 1) {
      const auto& outerWords = links.wordsOf.at(outer);
      // Exactly one word is missing here, so the loop adds one entry: with four inner words, three
      // of them shared, it finds the fourth.
      for (const auto word : links.wordsOf.at(inner)) {
        if (!std::binary_search(outerWords.begin(), outerWords.end(), word))
          out.missingSiblings.push_back({word, inner, outer});
      }
    }
  }
}

}  // namespace

// Judges the texts alone; categories and reviewed pairs play no part.
bool looksRelated(std::string_view a, std::string_view b) {
  return related(tokens(a), tokens(b));
}

ReviewedPairs parseReviewedPairs(const SourceFile& file, std::vector<SourceError>& errors) {
  ReviewedPairs pairs;
  std::string_view rest = file.text;
  // The number advances on skipped lines too, because continue still runs the increment, so errors
  // name the real line.
  for (int number = 1; !rest.empty(); ++number) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // The spaces belong to the separator, so "a/b" is not split. A line like "text /" has lost its
    // final space to the trimming and is rejected too.
    const auto bar = line.find(" / ");
    if (bar == std::string_view::npos || bar == 0 || bar + 3 >= line.size()) {
      errors.push_back({file.name, number, "a reviewed pair is \"text / text\""});
      continue;
    }
    // The same key function is used in findRelatedWords; the two must stay alike or reviewed pairs
    // would stop matching.
    const auto a = comparisonKey(line.substr(0, bar));
    const auto b = comparisonKey(line.substr(bar + 3));
    // Stored in both orders, so the lookup need not know which word comes first in the list.
    pairs.insert({a, b});
    pairs.insert({b, a});
  }
  return pairs;
}

EditorWarnings findEditorWarnings(const WordList& list, const ReviewedPairs& reviewed) {
  EditorWarnings warnings;
  const Links links = collectLinks(list);
  findRelatedWords(list, links, reviewed, warnings);
  findNestedAndMissing(links, warnings);
  return warnings;
}

namespace {

// "#12" for a word or category that has no text to show.
std::string idTag(int64_t id) {
  std::string tag = std::to_string(id);
  tag.insert(tag.begin(), '#');
  return tag;
}

}  // namespace

void printWarnings(std::ostream& out, const WordList& list, const EditorWarnings& warnings) {
  std::map<int64_t, const Word*> words;
  // Stores pointers into the list instead of copies; emplace keeps the first row if an id is
  // repeated.
  for (const auto& w : list.words) words.emplace(w.id, &w);
  std::map<int64_t, const Category*> categories;
  for (const auto& c : list.categories) categories.emplace(c.id, &c);
  // Falls back to the id tag when the word is unknown or has no text in this language, so a
  // finding still prints.
  const auto text = [&](int64_t id, Lang lang) -> std::string {
    const auto found = words.find(id);
    if (found == words.end() || !found->second->text(lang)) return idTag(id);
    return *found->second->text(lang);
  };
  // Russian and English side by side, whichever exists.
  const auto both = [&](int64_t id) {
    std::string line = text(id, Lang::ru);
    line += " | ";
    line += text(id, Lang::en);
    return line;
  };
  const auto name = [&](int64_t id) -> std::string {
    const auto found = categories.find(id);
    if (found == categories.end()) return idTag(id);
    const auto& c = *found->second;
    std::string both = c.name_ru ? *c.name_ru : "-";
    both += " / ";
    both += c.name_en ? *c.name_en : "-";
    return both;
  };
  out << "[warnings: review, they do not fail the list]\n";
  // std::left stays set on the stream for the later headings, while setw covers only the next item
  // and must be repeated.
  out << "  " << std::left << std::setw(34) << "related words sharing no category"
      << warnings.relatedWords.size();
  if (warnings.reviewedRelatedWords > 0)
    out << " (and " << warnings.reviewedRelatedWords << " pairs reviewed as unrelated)";
  out << '\n';
  for (const auto& r : warnings.relatedWords) {
    out << "      [" << langCode(r.lang) << "] " << text(r.first, r.lang) << " / "
        << text(r.second, r.lang) << '\n';
  }
  out << "  " << std::setw(34) << "categories inside another" << warnings.nestedCategories.size()
      << '\n';
  for (const auto& n : warnings.nestedCategories) {
    out << "      " << name(n.inner) << (n.sameWords ? "  has the same words as  " : "  inside  ")
        << name(n.outer) << '\n';
  }
  out << "  " << std::setw(34) << "words missing where their fellows are"
      << warnings.missingSiblings.size() << '\n';
  for (const auto& m : warnings.missingSiblings) {
    out << "      " << both(m.word) << ": the rest of " << name(m.among) << " is in "
        << name(m.missing) << '\n';
  }
}

}  // namespace wordsdb
