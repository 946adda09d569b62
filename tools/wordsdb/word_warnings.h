// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a player would find unfair but the list itself cannot prove wrong: the
// check prints these as warnings for the editor to review, and they never stop
// a build.
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wordsdb/word_list.h"
#include "wordsdb/word_source.h"

namespace wordsdb {

// Two words that share no category though one looks like a kind of the other:
// the same head word ("медведь" / "белый медведь", "glasses" / "sunglasses")
// or one word's stem opening the other ("фото" / "фотография", "уголь" /
// "уголек"). A player expects them to pair.
struct RelatedWords {
  Lang lang = Lang::ru;
  int64_t first = 0;  // word ids
  int64_t second = 0;
};

// Every word of `inner` is also in `outer`, which has more (or, with
// `sameWords`, exactly the same words).
struct NestedCategory {
  int64_t inner = 0;
  int64_t outer = 0;
  bool sameWords = false;
};

// Every other word of `among` is in `missing`, but `word` is not.
struct MissingSibling {
  int64_t word = 0;
  int64_t among = 0;
  int64_t missing = 0;
};

struct EditorWarnings {
  std::vector<RelatedWords> relatedWords;
  size_t reviewedRelatedWords = 0;  // related pairs the editor has marked as unrelated
  std::vector<NestedCategory> nestedCategories;
  std::vector<MissingSibling> missingSiblings;
  size_t count() const {
    return relatedWords.size() + nestedCategories.size() + missingSiblings.size();
  }
};

// True when two texts look related as above (letter case and ё aside).
bool looksRelated(std::string_view a, std::string_view b);

// Pairs of texts the editor has looked at and found unrelated ("лимон / лимонад"),
// in comparison form (letter case and ё aside), each pair in both orders.
using ReviewedPairs = std::set<std::pair<std::string, std::string>>;

// The reviewed pairs of a file, one "text / text" a line; "#" starts a comment
// line. A line without " / " is an error.
ReviewedPairs parseReviewedPairs(const SourceFile& file, std::vector<SourceError>& errors);

EditorWarnings findEditorWarnings(const WordList& list, const ReviewedPairs& reviewed = {});

void printWarnings(std::ostream& out, const WordList& list, const EditorWarnings& warnings);

}  // namespace wordsdb
