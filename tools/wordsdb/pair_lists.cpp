// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/pair_lists.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "wordsdb/utf8_text.h"

namespace wordsdb {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<ListedPair> parseLine(std::string_view line) {
  ListedPair pair;
  if (line.starts_with("ru:")) {
    pair.lang = Lang::ru;
  } else if (line.starts_with("en:")) {
    pair.lang = Lang::en;
  } else {
    return std::nullopt;
  }
  line.remove_prefix(3);
  const auto bar = line.find(" / ");
  if (bar == std::string_view::npos) return std::nullopt;
  pair.first = trimmed(line.substr(0, bar));
  pair.second = trimmed(line.substr(bar + 3));
  if (pair.first.empty() || pair.second.empty()) return std::nullopt;
  return pair;
}

}  // namespace

std::vector<ListedPair> parsePairList(const SourceFile& file, std::vector<SourceError>& errors) {
  std::vector<ListedPair> pairs;
  std::string_view rest = file.text;
  for (int number = 1; !rest.empty(); ++number) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    auto pair = parseLine(line);
    if (!pair) {
      errors.push_back({file.name, number, "a listed pair is \"ru: text / text\" or \"en: ...\""});
      continue;
    }
    pair->line = number;
    pairs.push_back(std::move(*pair));
  }
  return pairs;
}

std::vector<PairFailure> checkPairs(const WordList& list, const std::vector<ListedPair>& pairs,
                                    bool mustShare) {
  std::map<std::pair<Lang, std::string>, int64_t> byText;
  for (const auto& w : list.words) {
    for (const Lang lang : kLanguages) {
      if (w.usableIn(lang)) byText.emplace(std::pair{lang, comparisonKey(*w.text(lang))}, w.id);
    }
  }
  std::map<int64_t, std::set<int64_t>> categoriesOf;
  for (const auto& l : list.links) categoriesOf[l.word].insert(l.category);
  const auto find = [&](Lang lang, const std::string& text) -> std::optional<int64_t> {
    const auto found = byText.find({lang, comparisonKey(text)});
    if (found == byText.end()) return std::nullopt;
    return found->second;
  };
  std::vector<PairFailure> failures;
  for (const auto& pair : pairs) {
    const auto a = find(pair.lang, pair.first);
    const auto b = find(pair.lang, pair.second);
    if (!a || !b) {
      failures.push_back({pair, "\"" + (a ? pair.second : pair.first) + "\" is not in the list"});
      continue;
    }
    const auto& ca = categoriesOf[*a];
    const auto& cb = categoriesOf[*b];
    const bool share = std::any_of(ca.begin(), ca.end(), [&](int64_t c) { return cb.count(c); });
    if (share != mustShare)
      failures.push_back({pair, mustShare ? "share no category" : "share a category"});
  }
  return failures;
}

void printPairFailures(std::ostream& out, const char* label, size_t checked,
                       const std::vector<PairFailure>& failures) {
  out << "  " << std::left << std::setw(34) << label << failures.size() << " of " << checked
      << (failures.empty() ? "" : "  << error") << '\n';
  for (const auto& f : failures) {
    out << "      line " << f.pair.line << ": [" << langCode(f.pair.lang) << "] " << f.pair.first
        << " / " << f.pair.second << ": " << f.reason << '\n';
  }
}

}  // namespace wordsdb
