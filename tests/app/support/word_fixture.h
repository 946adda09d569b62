// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a small words.db (the shipped word list's schema) from a table of
// categories, words and links, for tests of anything that reads words.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brind_test {

struct WordFixture {
  struct Category {
    int64_t id;
    std::optional<std::string> nameRu;  // nullopt is written as NULL
    std::optional<std::string> nameEn;
  };
  struct Word {
    int64_t id;
    std::optional<std::string> wordRu;
    std::optional<std::string> wordEn;
  };
  struct Link {
    int64_t id;
    int64_t word;
    int64_t category;
  };

  std::vector<Category> categories;
  std::vector<Word> words;
  std::vector<Link> links;

  // `categoryCount` categories "Category <c>"/"Категория <c>" with ids 1..,
  // each with `wordsPerCategory` words "Word <c>.<w>"/"Слово <c>.<w>" linked to it.
  static WordFixture numbered(int categoryCount, int wordsPerCategory);
};

// Writes `fixture` as a new SQLite file at `file` (replacing any file there).
void writeWordsDb(const std::filesystem::path& file, const WordFixture& fixture);

}  // namespace brind_test
