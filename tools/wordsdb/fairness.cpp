// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/fairness.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace wordsdb {
namespace {

// Strips spaces only; a tab stays part of the text. A text of nothing but spaces becomes empty.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Keeps empty parts, so n separators give n + 1 parts: "a||b" splits into "a", "" and "b", and an
// empty text gives one empty part. The parts are views into s, whose text must outlive them.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const auto at = s.find(by, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

KindsResult parseKinds(const SourceFile& file, const std::map<std::string, int64_t>& categoryIds) {
  KindsResult result;
  int number = 0;
  for (const auto rawLine : split(file.text, '\n')) {
    ++number;
    auto line = rawLine;
    // A file with Windows line ends leaves a carriage return here. It has to go before trim, which
    // would stop at it and keep the spaces in front of it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto error = [&](std::string message) {
      result.errors.push_back({file.name, number, std::move(message)});
    };
    const auto fields = split(line, '|');
    if (fields.size() < 2 || fields.size() > 3 || trim(fields[0]).empty()) {
      error("a kind line is \"name | category keys [| keys left out]\"");
      continue;
    }
    Kind kind{std::string(trim(fields[0])), {}, {}};
    // One unknown key drops the whole kind, but reading goes on so that each unknown key on the
    // line gets its own error.
    bool known = true;
    const auto readKeys = [&](std::string_view field, std::set<int64_t>& into) {
      for (const auto key : split(field, ' ')) {
        // Two spaces in a row, or spaces around the bar, split into empty keys.
        if (key.empty()) continue;
        const auto found = categoryIds.find(std::string(key));
        if (found == categoryIds.end()) {
          error("unknown category \"" + std::string(key) + "\"");
          known = false;
        } else {
          into.insert(found->second);
        }
      }
    };
    readKeys(fields[1], kind.categories);
    if (fields.size() == 3) readKeys(fields[2], kind.leftOut);
    // Asked only while the keys are known; otherwise a line whose single key is misspelt would be
    // reported twice.
    if (known && kind.categories.empty()) {
      error("the kind \"" + kind.name + "\" names no category");
      known = false;
    }
    if (known) result.kinds.push_back(std::move(kind));
  }
  return result;
}

std::vector<KindFairness> measureFairness(const WordList& list, const std::vector<Kind>& kinds) {
  std::map<int64_t, std::set<int64_t>> categoriesOf;
  for (const auto& l : list.links) categoriesOf[l.word].insert(l.category);
  const auto inAny = [](const std::set<int64_t>& mine, const std::set<int64_t>& wanted) {
    return std::any_of(mine.begin(), mine.end(), [&](int64_t c) { return wanted.count(c) > 0; });
  };
  std::vector<KindFairness> rows;
  for (const auto& kind : kinds) {
    for (const Lang lang : kLanguages) {
      KindFairness row;
      row.kind = kind.name;
      row.lang = lang;
      std::vector<const std::set<int64_t>*> members;
      for (const auto& w : list.words) {
        // A word without links gets an empty set here and so belongs to no kind. Keeping the
        // address is sound because a std::map does not move its elements when later words add
        // theirs.
        const auto& mine = categoriesOf[w.id];
        if (w.usableIn(lang) && inAny(mine, kind.categories) && !inAny(mine, kind.leftOut))
          members.push_back(&mine);
      }
      row.words = members.size();
      // Each unordered pair is counted once: 4 words give 3 + 2 + 1 = 6 pairs, and if 2 of them
      // share nothing the share is 33.3 %. The work grows with the square of the kind's size.
      for (size_t i = 0; i < members.size(); ++i) {
        for (size_t j = i + 1; j < members.size(); ++j) {
          ++row.pairs;
          if (!inAny(*members[i], *members[j])) ++row.pairsSharingNothing;
        }
      }
      // An umbrella has to hold the first word too, so that word's categories are the only
      // candidates. A kind with a single word lists all of that word's categories; an empty kind
      // has no first word to ask.
      if (!members.empty()) {
        for (const auto c : *members.front()) {
          if (std::all_of(members.begin(), members.end(),
                          [&](const std::set<int64_t>* m) { return m->count(c) > 0; }))
            row.umbrellas.push_back(c);
        }
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

void printFairness(std::ostream& out, const WordList& list, const std::vector<KindFairness>& rows) {
  std::map<int64_t, const Category*> categories;
  for (const auto& c : list.categories) categories.emplace(c.id, &c);
  out << "[fairness: pairs of one kind that share no category]\n";
  for (const auto& row : rows) {
    // Built in a stream of its own so that the column width below covers number and percent sign
    // together, and the fixed notation does not stick to out.
    std::ostringstream share;
    share << std::fixed << std::setprecision(1) << 100.0 * row.share() << " %";
    out << "  [" << langCode(row.lang) << "] " << std::left << std::setw(40) << row.kind
        << std::right << std::setw(7) << share.str() << " of " << row.pairs << " pairs, "
        << row.words << " words";
    if (!row.umbrellas.empty()) {
      // Only the umbrella with the lowest id is shown, as the ids were gathered from a sorted set.
      // Without a name in this language the id itself is printed.
      const auto found = categories.find(row.umbrellas.front());
      out << " (umbrella: ";
      if (found != categories.end() && found->second->name(row.lang)) {
        out << *found->second->name(row.lang);
      } else {
        out << '#' << row.umbrellas.front();
      }
      out << ")";
    }
    out << '\n';
  }
}

}  // namespace wordsdb
