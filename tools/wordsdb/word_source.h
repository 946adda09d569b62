// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the editable word sources into a WordList.
//
// A source folder holds `categories.txt`, the register of every category with its
// fixed id, and any number of other `*.txt` files with the words, read in file
// name order. The formats are described at the top of the shipped files; in short:
//
//   categories.txt:  <id> | <key> | <name in Russian> | <name in English> [| <tier>]
//   word files:      == <key>                 opens the block of a category
//                    <Russian> | <English>    one word of that category
//
// "-" stands for "no text in this language"; a category without a tier is an
// everyday one (tier 1). A word whose two texts equal those
// of an earlier word is that same word with one more category. Every line that
// does not follow the format is reported with its file and line number.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "wordsdb/word_list.h"

namespace wordsdb {

struct SourceFile {
  std::string name;  // as shown in messages
  std::string text;
};

struct SourceError {
  std::string file;
  int line = 0;
  std::string message;
};

struct SourceResult {
  WordList list;
  std::vector<SourceError> errors;             // empty when every line was understood
  std::map<std::string, int64_t> categoryIds;  // register key -> category id
};

// Word ids follow the order of first appearance (files in the given order, lines
// top to bottom); link ids follow the same order. Category ids come from the
// register, so they never move when categories or words are added.
SourceResult parseSources(const SourceFile& categories, const std::vector<SourceFile>& wordFiles);

// Reads `categories.txt` and the other `*.txt` files of a folder (sorted by name).
// A folder without the register, or a file that cannot be read, is an error.
SourceResult readSourceFolder(const std::filesystem::path& folder);

std::string formatError(const SourceError& error);

}  // namespace wordsdb
