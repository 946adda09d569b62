// boardsim: the share of boards a player who makes any valid pair at random
// ends on "No more pairs!", in each language.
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

#include "wordsdb/boardsim/board_simulation.h"
#include "wordsdb/link_order.h"
#include "wordsdb/word_database.h"
#include "wordsdb/word_source.h"

namespace {

namespace fs = std::filesystem;
using namespace wordsdb;

struct Options {
  int boards = 2000;
  uint64_t seed = 1;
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
    // An option that comes last has no value, so it fails this test, falls through to the final
    // else and ends in the usage text. A second path ends there as well.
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
      // SQLite usually hands back a handle even when opening fails, so it still has to be closed;
      // closing null does nothing.
      sqlite3_close(raw);
      std::cerr << "boardsim: cannot open an in-memory word store\n";
      return 1;
    }
    const std::unique_ptr<sqlite3, Closer> store(raw);
    writeWordTables(store.get(), *list);
    std::cout << "Boards played by a player who makes any valid pair at random, random seed "
              << options->seed << ":\n";
    for (const char* lang : {"ru", "en"}) {
      // A fresh generator from the same seed for each language, so the English result does not
      // depend on how many numbers the Russian boards drew.
      engine::Random random(options->seed);
      const auto result = simulateBoards(store.get(), lang, options->boards, random);
      std::cout << "  [" << lang << "] " << result.stranded << " of " << result.boards
                << " boards end on \"No more pairs!\" (" << std::fixed << std::setprecision(1)
                << 100.0 * result.strandedShare() << " %)\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "boardsim: " << e.what() << '\n';
    return 1;
  }
}
