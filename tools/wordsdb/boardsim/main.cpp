// SPDX-License-Identifier: GPL-3.0-or-later
// boardsim: the share of boards that end on "No more pairs!" for three
// players (random valid pairs; every link known, most constrained tile first;
// each link known with chance 0.9), in each language and for the category
// tiers the campaign's stages draw from.
//
//   boardsim [--boards N] [--seed S] [--strandings]
//            [--max-cross-links K | --max-risky-crosses K] <source folder | words.db>
//
// --strandings adds, for each language over all its stages, the categories
// and cross links most often found on the boards the 0.9 player is left
// stuck with: the drawn categories of the tiles left, and each pair made
// across two drawn pairs (word / word, the category they share).
// --max-cross-links K is an experiment on the draw, which the game does not
// do: a board with more than K links across its drawn pairs is drawn again.
// --max-risky-crosses K is the same experiment counting only the risky
// crosses, those whose two drawn partners would not pair with each other.
//
// A source folder is built in memory first, links ordered as the build stores them.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boards/board_generator.h"
#include "wordsdb/boardsim/board_simulation.h"
#include "wordsdb/link_order.h"
#include "wordsdb/word_database.h"
#include "wordsdb/word_source.h"

namespace {

namespace fs = std::filesystem;
using namespace wordsdb;

struct Options {
  int boards = 10000;
  uint64_t seed = 1;
  bool strandings = false;
  CrossLimit limit;
  fs::path list;
};

// Takes the text only when the number fills it to the end: "12x" stops at the x, so end falls
// short and the result is false, though out already holds 12. Leading spaces and a plus sign are
// refused too, since from_chars does not skip them.
template <typename T>
bool readNumber(const char* text, T& out) {
  const std::string_view s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  bool haveList = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--boards" && i + 1 < argc) {
      if (!readNumber(argv[++i], options.boards) || options.boards < 1) return std::nullopt;
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!readNumber(argv[++i], options.seed)) return std::nullopt;
    } else if ((arg == "--max-cross-links" || arg == "--max-risky-crosses") && i + 1 < argc) {
      if (options.limit.limits() || !readNumber(argv[++i], options.limit.most) ||
          options.limit.most < 0)
        return std::nullopt;
      options.limit.measure =
          arg == "--max-cross-links" ? CrossMeasure::links : CrossMeasure::riskyCrosses;
    } else if (arg == "--strandings") {
      options.strandings = true;
    } else if (!haveList && !arg.starts_with("--")) {
      options.list = arg;
      haveList = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveList) return std::nullopt;
  return options;
}

// Only a source folder is put in order here; the links of a words.db are played in the order
// readWordDatabase returns them. Every source error is printed before giving up, so one run shows
// them all.
std::optional<WordList> loadList(const fs::path& path) {
  if (!fs::is_directory(path)) return readWordDatabase(path);
  auto sources = readSourceFolder(path);
  for (const auto& error : sources.errors) std::cerr << formatError(error) << '\n';
  if (!sources.errors.empty()) return std::nullopt;
  orderLinksMostSpecificFirst(sources.list);
  // The move has to be spelled out: a member of a local variable would otherwise be copied on
  // return.
  return std::move(sources.list);
}

// The tiers a board may draw from, as the campaign's stages and the other
// modes draw them.
constexpr std::pair<int, const char*> kStages[] = {
    {1, "tier 1 (campaign levels 1-15)"},
    {2, "tiers 1-2 (levels 16-30)"},
    {boards::kAllTiers, "every tier (later levels, relax, zen, duels)"},
};

constexpr size_t kTopStrandings = 30;

std::string categoryName(const WordList& list, int64_t id, Lang lang) {
  for (const auto& category : list.categories) {
    if (category.id == id && category.name(lang)) return *category.name(lang);
  }
  std::ostringstream unnamed;
  unnamed << '#' << id;
  return unnamed.str();
}

// The entries of `counts` with the highest counts first, at most kTopStrandings.
template <typename Key>
std::vector<std::pair<Key, int>> top(const std::map<Key, int>& counts) {
  std::vector<std::pair<Key, int>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > kTopStrandings) sorted.resize(kTopStrandings);
  return sorted;
}

void printStrandings(const StrandingCounts& counts, const WordList& list, Lang lang) {
  std::cout << "  [" << langCode(lang) << "] " << counts.boards
            << " stranded boards of the 0.9 player, all stages; " << counts.crossPairs
            << " cross pairs, " << counts.crossPairsAfterMissedLink
            << " of them after a missed link to a drawn partner\n";
  std::map<int64_t, int> involved = counts.left;
  for (const auto& [category, n] : counts.crossed) involved[category] += n;
  std::cout << "    categories (boards with a tile of it left / a cross pair through it that "
               "stranded a drawn partner):\n";
  for (const auto& entry : top(involved)) {
    const int64_t category = entry.first;
    const auto count = [&](const std::map<int64_t, int>& m) {
      const auto found = m.find(category);
      return found == m.end() ? 0 : found->second;
    };
    std::cout << "      " << std::setw(6) << count(counts.left) << std::setw(6)
              << count(counts.crossed) << "  " << categoryName(list, category, lang) << '\n';
  }
  std::cout << "    cross links that stranded a drawn partner (boards with the pair made):\n";
  for (const auto& [link, n] : top(counts.crossLinks)) {
    const auto& [first, second, shared] = link;
    std::cout << "      " << std::setw(6) << n << "  " << first << " / " << second << "  ("
              << categoryName(list, shared, lang) << ")\n";
  }
}

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseArguments(argc, argv);
  if (!options) {
    std::cerr << "usage: boardsim [--boards N] [--seed S] [--strandings] "
                 "[--max-cross-links K | --max-risky-crosses K] <source folder | words.db>\n";
    return 2;
  }
  try {
    const auto list = loadList(options->list);
    if (!list) return 1;
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
      sqlite3_close(raw);
      std::cerr << "boardsim: cannot open an in-memory word store\n";
      return 1;
    }
    const std::unique_ptr<sqlite3, Closer> store(raw);
    writeWordTables(store.get(), *list);
    std::cout << "Boards ending on \"No more pairs!\", " << options->boards
              << " boards each, random seed " << options->seed;
    if (options->limit.limits())
      std::cout << ", EXPERIMENT: boards with more than " << options->limit.most
                << (options->limit.measure == CrossMeasure::links ? " cross links"
                                                                  : " risky crosses")
                << " drawn again";
    std::cout << ":\n";
    std::vector<std::pair<Lang, StrandingCounts>> strandings;
    for (const Lang language : kLanguages) {
      const char* lang = langCode(language);
      StrandingCounts counts;
      for (const auto& [tier, stage] : kStages) {
        engine::Random random(options->seed);
        const auto result = simulateBoards(store.get(), lang, options->boards, random, tier,
                                           options->strandings ? &counts : nullptr, options->limit);
        std::cout << "  [" << lang << "] " << stage;
        if (options->limit.limits())
          std::cout << " (" << std::fixed << std::setprecision(1)
                    << double(result.draws) / result.boards << " draws a board, "
                    << result.overCrossLinks << " boards kept over the limit)";
        std::cout << '\n';
        for (const Player player : kPlayers) {
          std::cout << "      " << std::left << std::setw(58) << describe(player) << std::right
                    << std::setw(6) << result.stranded[static_cast<size_t>(player)] << "  ("
                    << std::fixed << std::setprecision(2) << 100.0 * result.strandedShare(player)
                    << " %)\n";
        }
      }
      strandings.emplace_back(language, std::move(counts));
    }
    if (options->strandings) {
      std::cout << "Where the 0.9 player is stranded (top " << kTopStrandings << "):\n";
      for (const auto& [language, counts] : strandings) printStrandings(counts, *list, language);
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "boardsim: " << e.what() << '\n';
    return 1;
  }
}
