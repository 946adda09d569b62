// SPDX-License-Identifier: GPL-3.0-or-later
// A category's tier from the register to the board drawing: the word list
// stores it in words.db, the game's word store copies it, the drawing reads it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/sqlite_util.h"
#include "app/word_lookup.h"
#include "app/word_store.h"
#include "words/support/temp_folder.h"
#include "wordsdb/word_database.h"
#include "wordsdb/word_source.h"

namespace {

using words_test::TempFolder;

// 14 everyday categories to fill a board, then one known and one specialist.
void writeTieredSources(const TempFolder& folder) {
  std::ostringstream reg, words;
  for (int c = 1; c <= 16; ++c) {
    reg << c << " | c" << c << " | Кат" << c << " | Cat" << c;
    if (c > 14) reg << " | " << c - 13;
    reg << '\n';
    words << "== c" << c << "\nслово" << c << "а | word" << c << "a\nслово" << c << "б | word" << c
          << "b\n";
  }
  folder.write("categories.txt", reg.str());
  folder.write("words.txt", words.str());
}

TEST(CategoryTiers, TravelFromTheRegisterToTheBoardDrawing) {
  TempFolder folder;
  writeTieredSources(folder);
  const auto sources = wordsdb::readSourceFolder(folder.path());
  ASSERT_TRUE(sources.errors.empty());
  wordsdb::writeWordDatabase(sources.list, folder.path() / "words.db");
  app::WordStore store;
  store.fillFrom(folder.path() / "words.db");
  const app::WordLookup lookup(store.db_words());
  EXPECT_EQ(lookup.categoriesAboveTier(1), (std::set<int64_t>{15, 16}));
  EXPECT_EQ(lookup.categoriesAboveTier(2), (std::set<int64_t>{16}));
  EXPECT_TRUE(lookup.categoriesAboveTier(3).empty());
}

TEST(CategoryTiers, AListWithoutTiersIsEverydayThroughout) {
  TempFolder folder;
  writeTieredSources(folder);
  const auto sources = wordsdb::readSourceFolder(folder.path());
  ASSERT_TRUE(sources.errors.empty());
  const auto db = folder.path() / "words.db";
  wordsdb::writeWordDatabase(sources.list, db);
  {
    const auto old = app::sqlite::open(db.string(), SQLITE_OPEN_READWRITE);
    app::sqlite::exec(old.get(), "ALTER TABLE categories DROP COLUMN tier");
  }
  EXPECT_EQ(wordsdb::readWordDatabase(db).categories.back().tier, 1);
  app::WordStore store;
  store.fillFrom(db);
  EXPECT_TRUE(app::WordLookup(store.db_words()).categoriesAboveTier(1).empty());
}

}  // namespace
