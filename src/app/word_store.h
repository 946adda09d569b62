// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The word store: an in-memory SQLite copy of the shipped words.db, so that
// board generation's many random-order queries never touch the file.
#include <sqlite3.h>

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/sqlite_util.h"

namespace app {

// Carries the text the player sees in the alert:
// "The word list is missing or damaged: <path>".
class WordStoreError : public std::runtime_error {
 public:
  explicit WordStoreError(const std::filesystem::path& wordsDb);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Whether a word's text can go on a board: the board travels as JSON, which
// holds only valid UTF-8.
bool isPlayableText(std::string_view text);

// Checks a word list before anything is copied or written: in each language
// 14 categories (never 0) must each offer two words with a playable text,
// no word serving two of them, or no board can be drawn. Each word with a
// text that is not valid UTF-8 is named once on `report`: that text is left
// out of play. Throws WordStoreError naming `path` when either language falls
// short.
void checkWordList(sqlite3* source, const std::filesystem::path& path, std::ostream& report);

class WordStore {
 public:
  // An empty store: tables categories(id, name_ru, name_en),
  // word_links(id, word, category) and words(id, word_ru, word_en), without
  // constraints, and the index `cat` on word_links(category).
  WordStore();

  // Copies every row of categories, then word_links, then words of `wordsDb`
  // (opened read-only), values as they are, NULL included, except that a
  // word's text that is not valid UTF-8 becomes NULL: it stays out of play,
  // as a missing text does. Throws
  // WordStoreError when the file is missing or is not a word list; the store
  // is then left as it was.
  void fillFrom(const std::filesystem::path& wordsDb);

  sqlite3* db_words() const { return db_.get(); }

 private:
  sqlite::Connection db_;
};

}  // namespace app
