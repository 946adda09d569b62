// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests of the word list: pairs a player makes, which must share a
// category ("барабанщик / барабан"), and pairs no player would make, which
// must not ("black tea / asphalt"). `wordsdb check` fails when one does not
// hold or names a word the list has not got.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wordsdb/word_list.h"
#include "wordsdb/word_source.h"

namespace wordsdb {

struct ListedPair {
  Lang lang = Lang::ru;
  std::string first;
  std::string second;
  int line = 0;
};

// One pair a line, "ru: text / text" or "en: text / text"; "#" starts a
// comment line. Any other line is an error.
std::vector<ListedPair> parsePairList(const SourceFile& file, std::vector<SourceError>& errors);

struct PairFailure {
  ListedPair pair;
  std::string reason;
};

// The pairs of `pairs` that do not share a category (`mustShare`) or do
// (otherwise), and those that name a word missing in its language. Texts are
// found with letter case and ё aside.
std::vector<PairFailure> checkPairs(const WordList& list, const std::vector<ListedPair>& pairs,
                                    bool mustShare);

void printPairFailures(std::ostream& out, const char* label, size_t checked,
                       const std::vector<PairFailure>& failures);

}  // namespace wordsdb
