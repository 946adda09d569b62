// wordsdb: builds the game's words.db from the word sources and checks a word list.
//
//   wordsdb build [--font FILE] <source folder> <words.db>
//   wordsdb check [--font FILE] <words.db | source folder>
//
// Both stop with exit code 1 on a bad source line or a hard content error; the
// build then writes nothing. With --font, widths are measured with the tile face.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wordsdb/word_check.h"
#include "wordsdb/word_database.h"
#include "wordsdb/word_source.h"

namespace {

namespace fs = std::filesystem;
using namespace wordsdb;

struct Options {
  std::string command;
  std::optional<fs::path> font;
  std::vector<fs::path> paths;
};

std::optional<Options> parseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--font" && i + 1 < argc) {
      options.font = argv[++i];
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.paths.emplace_back(arg);
    }
  }
  const size_t wanted = options.command == "build" ? 2 : options.command == "check" ? 1 : 0;
  if (wanted == 0 || options.paths.size() != wanted) return std::nullopt;
  return options;
}

std::unique_ptr<TextWidth> widthFor(const Options& options) {
  if (options.font) return openFontWidth(*options.font);
  return std::make_unique<EstimatedWidth>();
}

std::optional<WordList> readSources(const fs::path& folder) {
  auto result = readSourceFolder(folder);
  for (const auto& error : result.errors) std::cerr << formatError(error) << '\n';
  if (!result.errors.empty()) {
    std::cerr << "wordsdb: " << result.errors.size() << " bad source line(s); nothing written\n";
    return std::nullopt;
  }
  return std::move(result.list);
}

int build(const Options& options) {
  const auto list = readSources(options.paths[0]);
  if (!list) return 1;
  const auto width = widthFor(options);
  const auto report = checkWordList(*list, *width);
  if (report.hasHardErrors()) {
    printReport(std::cerr, report);
    std::cerr << "wordsdb: the word list fails its check; nothing written\n";
    return 1;
  }
  writeWordDatabase(*list, options.paths[1]);
  std::cout << "wordsdb: " << list->categories.size() << " categories, " << list->words.size()
            << " words, " << list->links.size() << " links -> " << options.paths[1].string()
            << '\n';
  return 0;
}

int check(const Options& options) {
  const fs::path& path = options.paths[0];
  std::optional<WordList> list;
  if (fs::is_directory(path)) {
    list = readSources(path);
    if (!list) return 1;
  } else {
    list = readWordDatabase(path);
  }
  const auto width = widthFor(options);
  std::cout << "Word list " << path.string() << ", widths " << width->description() << '\n';
  const auto report = checkWordList(*list, *width);
  printReport(std::cout, report);
  return report.hasHardErrors() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseArguments(argc, argv);
  if (!options) {
    std::cerr << "usage: wordsdb build [--font FILE] <source folder> <words.db>\n"
                 "       wordsdb check [--font FILE] <words.db | source folder>\n";
    return 2;
  }
  try {
    return options->command == "build" ? build(*options) : check(*options);
  } catch (const std::exception& e) {
    std::cerr << "wordsdb: " << e.what() << '\n';
    return 1;
  }
}
