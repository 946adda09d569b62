// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/link_order.h"

#include <algorithm>
#include <map>

namespace wordsdb {

void orderLinksMostSpecificFirst(WordList& list) {
  std::map<int64_t, size_t> wordsIn;
  for (const auto& l : list.links) ++wordsIn[l.category];
  std::map<int64_t, size_t> wordPlace;
  for (size_t i = 0; i < list.words.size(); ++i) wordPlace.emplace(list.words[i].id, i);
  // A link to a word that is not in the list keeps its place after the others;
  // the check reports it.
  const auto placeOf = [&](int64_t word) {
    const auto found = wordPlace.find(word);
    return found == wordPlace.end() ? list.words.size() : found->second;
  };
  std::stable_sort(list.links.begin(), list.links.end(), [&](const Link& a, const Link& b) {
    const auto pa = placeOf(a.word);
    const auto pb = placeOf(b.word);
    if (pa != pb) return pa < pb;
    return wordsIn[a.category] < wordsIn[b.category];
  });
  int64_t id = 0;
  for (auto& l : list.links) l.id = ++id;
}

}  // namespace wordsdb
