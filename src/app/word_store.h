#pragma once
// The word store: an in-memory SQLite copy of the shipped words.db, so that
// board generation's many random-order queries never touch the file.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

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

class WordStore {
 public:
  // An empty store: tables categories(id, name_ru, name_en),
  // word_links(id, word, category) and words(id, word_ru, word_en), without
  // constraints, and the index `cat` on word_links(category).
  WordStore();

  // Copies every row of categories, then word_links, then words of `wordsDb`
  // (opened read-only), values as they are, NULL included. Throws
  // WordStoreError when the file is missing or is not a word list; the store
  // is then left as it was.
  void fillFrom(const std::filesystem::path& wordsDb);

  sqlite3* db_words() const { return db_.get(); }

 private:
  sqlite::Connection db_;
};

}  // namespace app
