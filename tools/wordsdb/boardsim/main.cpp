// boardsim: the share of boards that end on "No more pairs!" for three
// players (random valid pairs; every link known, most constrained tile first;
// each link known with chance 0.9), in each language and for the category
// tiers the campaign's stages draw from.
//
//   boardsim [--boards N] [--seed S] <source folder | words.db>
//
// A source folder is built in memory first, links ordered as the build stores them.
#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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
  fs::path list;
};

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

std::optional<WordList> loadList(const fs::path& path) {
  if (!fs::is_directory(path)) return readWordDatabase(path);
  auto sources = readSourceFolder(path);
  for (const auto& error : sources.errors) std::cerr << formatError(error) << '\n';
  if (!sources.errors.empty()) return std::nullopt;
  orderLinksMostSpecificFirst(sources.list);
  return std::move(sources.list);
}

// The tiers a board may draw from, as the campaign's stages and the other
// modes draw them.
constexpr std::pair<int, const char*> kStages[] = {
    {1, "tier 1 (campaign levels 1-15)"},
    {2, "tiers 1-2 (levels 16-30)"},
    {boards::kAllTiers, "every tier (later levels, relax, zen, duels)"},
};

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseArguments(argc, argv);
  if (!options) {
    std::cerr << "usage: boardsim [--boards N] [--seed S] <source folder | words.db>\n";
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
              << " boards each, random seed " << options->seed << ":\n";
    for (const char* lang : {"ru", "en"}) {
      for (const auto& [tier, stage] : kStages) {
        engine::Random random(options->seed);
        const auto result = simulateBoards(store.get(), lang, options->boards, random, tier);
        std::cout << "  [" << lang << "] " << stage << '\n';
        for (const Player player : kPlayers) {
          std::cout << "      " << std::left << std::setw(58) << describe(player) << std::right
                    << std::setw(6) << result.stranded[static_cast<size_t>(player)] << "  ("
                    << std::fixed << std::setprecision(2) << 100.0 * result.strandedShare(player)
                    << " %)\n";
        }
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "boardsim: " << e.what() << '\n';
    return 1;
  }
}
