// SPDX-License-Identifier: GPL-3.0-or-later
// The editable word sources the word-list builder reads. Input: the category
// register, then word files, each after a line "@@file NAME". Every line is
// either understood or reported, and the list read is then checked.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "wordsdb/word_check.h"
#include "wordsdb/word_source.h"

namespace {

constexpr std::string_view kFileMark = "@@file ";

std::vector<wordsdb::SourceFile> splitFiles(std::string_view input) {
  std::vector<wordsdb::SourceFile> files{{"categories.txt", ""}};
  size_t pos = 0;
  while (pos <= input.size()) {
    size_t end = input.find('\n', pos);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(pos, end - pos);
    if (line.substr(0, kFileMark.size()) == kFileMark) {
      files.push_back({std::string(line.substr(kFileMark.size())), ""});
    } else {
      files.back().text.append(line);
      if (end < input.size()) files.back().text += '\n';
    }
    pos = end + 1;
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto files = splitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
  const wordsdb::SourceFile categories = files.front();
  files.erase(files.begin());
  const auto result = wordsdb::parseSources(categories, files);
  for (const auto& error : result.errors) {
    if (error.message.empty()) __builtin_trap();
    wordsdb::formatError(error);
  }
  static const wordsdb::EstimatedWidth width;
  std::ostringstream report;
  wordsdb::printReport(report, wordsdb::checkWordList(result.list, width));
  return 0;
}
