// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How fair the list is to a player who pairs by kind: among the words of one
// kind of thing (every animal that is not a bird, everything worn, every
// plant), the share of pairs that share no category. A player who saw an eagle
// pair with a penguin expects a bear to pair with a polar bear; each such pair
// that does not is a wrong pair the board punishes. A kind with an umbrella
// category (one holding all its words) scores 0.
//
// The kinds are listed in a file beside the word sources, one a line:
//
//   <name> | <category keys> [| <keys whose words are left out>]
//
// keys separated by spaces; "#" starts a comment line.
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "wordsdb/word_list.h"
#include "wordsdb/word_source.h"

namespace wordsdb {

struct Kind {
  std::string name;
  std::set<int64_t> categories;
  std::set<int64_t> leftOut;
};

struct KindsResult {
  std::vector<Kind> kinds;
  std::vector<SourceError> errors;
};

// `categoryIds` maps the register's keys to ids; an unknown key is an error.
KindsResult parseKinds(const SourceFile& file, const std::map<std::string, int64_t>& categoryIds);

struct KindFairness {
  std::string kind;
  Lang lang = Lang::ru;
  size_t words = 0;
  size_t pairs = 0;
  size_t pairsSharingNothing = 0;
  std::vector<int64_t> umbrellas;  // categories holding every word of the kind
  double share() const { return pairs ? double(pairsSharingNothing) / double(pairs) : 0; }
};

// One row per kind and language (ru first), in the kinds' order.
std::vector<KindFairness> measureFairness(const WordList& list, const std::vector<Kind>& kinds);

void printFairness(std::ostream& out, const WordList& list, const std::vector<KindFairness>& rows);

}  // namespace wordsdb
