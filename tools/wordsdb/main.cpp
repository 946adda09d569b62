// SPDX-License-Identifier: GPL-3.0-or-later
// wordsdb: builds the game's words.db from the word sources and checks a word list.
//
//   wordsdb build [--font FILE] <source folder> <words.db>
//   wordsdb check [--font FILE] [--fairness [--kinds FILE]] <words.db | source folder>
//
// Both stop with exit code 1 on a bad source line or a hard content error; the
// build then writes nothing. Widths are measured with the tile face: the --font
// file, else the face found in the source tree or the build around the working
// folder or the tool; only when there is none are they estimated. The check
// also prints warnings for the editor, and with --fairness the share of pairs
// of each kind of thing that share no category (the kinds are read from
// kinds.list in the source folder unless --kinds names another file). Related
// words listed in reviewed.list beside the sources are counted, not listed.
// The pairs of must_pair.list beside the sources must share a category and
// those of must_not_pair.list must not; a pair that does not hold fails it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "wordsdb/fairness.h"
#include "wordsdb/link_order.h"
#include "wordsdb/pair_lists.h"
#include "wordsdb/word_check.h"
#include "wordsdb/word_database.h"
#include "wordsdb/word_source.h"
#include "wordsdb/word_warnings.h"

namespace {

namespace fs = std::filesystem;
using namespace wordsdb;

struct Options {
  std::string command;
  std::optional<fs::path> font;
  bool fairness = false;
  std::optional<fs::path> kinds;
  std::vector<fs::path> paths;
  fs::path tool;  // where this program lies
};

constexpr const char* kKindsFile = "kinds.list";
// Related-looking words the editor has reviewed as unrelated, beside the sources.
constexpr const char* kReviewedFile = "reviewed.list";
// The list's tests: pairs a player makes, and pairs no player would.
constexpr const char* kMustPairFile = "must_pair.list";
constexpr const char* kMustNotPairFile = "must_not_pair.list";

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--font" && i + 1 < argc) {
      options.font = argv[++i];
    } else if (arg == "--kinds" && i + 1 < argc) {
      options.kinds = argv[++i];
    } else if (arg == "--fairness") {
      options.fairness = true;
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.paths.emplace_back(arg);
    }
  }
  const size_t wanted = options.command == "build" ? 2 : options.command == "check" ? 1 : 0;
  if (wanted == 0 || options.paths.size() != wanted) return std::nullopt;
  if (options.command == "build" && (options.fairness || options.kinds)) return std::nullopt;
  std::error_code ec;
  options.tool = fs::read_symlink("/proc/self/exe", ec);
  if (ec) options.tool = fs::absolute(argv[0], ec);
  return options;
}

std::unique_ptr<TextWidth> widthFor(const Options& options) {
  if (options.font) return openFontWidth(*options.font);
  for (const auto& start : {fs::current_path(), options.tool.parent_path()}) {
    if (const auto face = findTileFace(start)) return openFontWidth(*face);
  }
  return std::make_unique<EstimatedWidth>();
}

std::optional<SourceResult> readSources(const fs::path& folder) {
  auto result = readSourceFolder(folder);
  for (const auto& error : result.errors) std::cerr << formatError(error) << '\n';
  if (!result.errors.empty()) {
    std::cerr << "wordsdb: " << result.errors.size() << " bad source line(s); nothing written\n";
    return std::nullopt;
  }
  return result;
}

std::optional<SourceFile> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return SourceFile{path.string(), text.str()};
}

// The share of pairs sharing nothing, per kind; false when the kinds cannot be read.
bool printKindFairness(const Options& options, const SourceResult& sources) {
  const fs::path path = options.kinds ? *options.kinds : options.paths[0] / kKindsFile;
  const auto file = readFile(path);
  if (!file) {
    std::cerr << "wordsdb: cannot read the kinds file " << path.string() << '\n';
    return false;
  }
  const auto kinds = parseKinds(*file, sources.categoryIds);
  for (const auto& error : kinds.errors) std::cerr << formatError(error) << '\n';
  if (!kinds.errors.empty()) return false;
  printFairness(std::cout, sources.list, measureFairness(sources.list, kinds.kinds));
  return true;
}

// The listed pairs beside the sources; false when one fails or a list is unreadable.
bool checkListedPairs(const fs::path& folder, const WordList& list) {
  std::cout << "[listed pairs]\n";
  bool holds = true;
  for (const auto& [file, mustShare, label] :
       {std::tuple{kMustPairFile, true, "pairs that must pair, failing"},
        std::tuple{kMustNotPairFile, false, "pairs that must not, failing"}}) {
    const auto text = readFile(folder / file);
    if (!text) continue;
    std::vector<SourceError> errors;
    const auto pairs = parsePairList(*text, errors);
    for (const auto& error : errors) std::cerr << formatError(error) << '\n';
    const auto failures = checkPairs(list, pairs, mustShare);
    printPairFailures(std::cout, label, pairs.size(), failures);
    holds = holds && errors.empty() && failures.empty();
  }
  return holds;
}

int build(const Options& options) {
  auto sources = readSources(options.paths[0]);
  if (!sources) return 1;
  WordList* list = &sources->list;
  const auto width = widthFor(options);
  const auto report = checkWordList(*list, *width);
  if (report.hasHardErrors()) {
    printReport(std::cerr, report);
    std::cerr << "wordsdb: the word list fails its check; nothing written\n";
    return 1;
  }
  orderLinksMostSpecificFirst(*list);
  writeWordDatabase(*list, options.paths[1]);
  std::cout << "wordsdb: " << list->categories.size() << " categories, " << list->words.size()
            << " words, " << list->links.size() << " links -> " << options.paths[1].string()
            << '\n';
  return 0;
}

int check(const Options& options) {
  const fs::path& path = options.paths[0];
  std::optional<SourceResult> sources;
  if (fs::is_directory(path)) {
    sources = readSources(path);
    if (!sources) return 1;
  } else if (options.fairness) {
    // The kinds name categories by the keys of the source register.
    std::cerr << "wordsdb: --fairness reads the source folder, not a words.db\n";
    return 1;
  } else {
    sources = SourceResult{readWordDatabase(path), {}, {}};
  }
  const WordList& list = sources->list;
  const auto width = widthFor(options);
  std::cout << "Word list " << path.string() << ", widths " << width->description() << '\n';
  const auto report = checkWordList(list, *width);
  ReviewedPairs reviewed;
  if (fs::is_directory(path)) {
    if (const auto file = readFile(path / kReviewedFile)) {
      std::vector<SourceError> errors;
      reviewed = parseReviewedPairs(*file, errors);
      for (const auto& error : errors) std::cerr << formatError(error) << '\n';
      if (!errors.empty()) return 1;
    }
  }
  printWarnings(std::cout, list, findEditorWarnings(list, reviewed));
  if (options.fairness && !printKindFairness(options, *sources)) return 1;
  const bool pairsHold = !fs::is_directory(path) || checkListedPairs(path, list);
  printReport(std::cout, report);
  if (!pairsHold) std::cout << "FAILED: a listed pair does not hold\n";
  return report.hasHardErrors() || !pairsHold ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseArguments(argc, argv);
  if (!options) {
    std::cerr << "usage: wordsdb build [--font FILE] <source folder> <words.db>\n"
                 "       wordsdb check [--font FILE] [--fairness [--kinds FILE]]"
                 " <words.db | source folder>\n";
    return 2;
  }
  try {
    return options->command == "build" ? build(*options) : check(*options);
  } catch (const std::exception& e) {
    std::cerr << "wordsdb: " << e.what() << '\n';
    return 1;
  }
}
