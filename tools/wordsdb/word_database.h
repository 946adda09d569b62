// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// words.db on disk: the three tables the game copies into its word store.
#include <filesystem>
#include <stdexcept>

#include "wordsdb/word_list.h"

struct sqlite3;

namespace wordsdb {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the list to a new file; an existing file at `path` is replaced only once
// the new one is complete, so a failed write never leaves half a list behind.
void writeWordDatabase(const WordList& list, const std::filesystem::path& path);

// Creates the three tables in an open connection (an in-memory copy, say) and
// fills them, rows in the list's order.
void writeWordTables(sqlite3* db, const WordList& list);

// Reads the three tables of an existing words.db (rows in id order).
WordList readWordDatabase(const std::filesystem::path& path);

}  // namespace wordsdb
