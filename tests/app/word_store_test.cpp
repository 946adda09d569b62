#include "app/word_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/sqlite_util.h"
#include "app/support/temp_dir.h"
#include "app/support/word_fixture.h"

namespace {

using brind_test::WordFixture;

// One column of every row of a table as SQLite quotes it, in the order copied:
// NULL, 'text' or a number.
std::vector<std::string> quoted(sqlite3* db, const std::string& table, const std::string& column) {
  app::sqlite::Statement select(db,
                                "SELECT quote(" + column + ") FROM " + table + " ORDER BY rowid");
  std::vector<std::string> values;
  while (select.step()) values.push_back(select.columnText(0));
  return values;
}

int64_t count(sqlite3* db, const std::string& table) {
  app::sqlite::Statement select(db, "SELECT COUNT(*) FROM " + table);
  select.step();
  return select.columnInt(0);
}

class WordStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path wordsDb() const { return dir_ / "words.db"; }

  brind_test::TempDir dir_;
  app::WordStore store_;
};

TEST_F(WordStoreTest, CopiesEveryRowWithNullsAndEmptiesAsTheyAre) {
  WordFixture fixture;
  fixture.categories = {{3, "Цвета", "Colours"}, {8, std::nullopt, ""}, {5, "Море", std::nullopt}};
  fixture.words = {{10, "синий", "blue"}, {11, "", std::nullopt}};
  fixture.links = {{1, 10, 3}, {2, 11, 8}, {3, 10, 5}};
  brind_test::writeWordsDb(wordsDb(), fixture);

  store_.fillFrom(wordsDb());
  sqlite3* db = store_.db_words();
  EXPECT_EQ(quoted(db, "categories", "id"), (std::vector<std::string>{"3", "5", "8"}));
  EXPECT_EQ(quoted(db, "categories", "name_ru"),
            (std::vector<std::string>{"'Цвета'", "'Море'", "NULL"}));
  EXPECT_EQ(quoted(db, "categories", "name_en"),
            (std::vector<std::string>{"'Colours'", "NULL", "''"}));
  EXPECT_EQ(quoted(db, "words", "word_ru"), (std::vector<std::string>{"'синий'", "''"}));
  EXPECT_EQ(quoted(db, "words", "word_en"), (std::vector<std::string>{"'blue'", "NULL"}));
  EXPECT_EQ(quoted(db, "word_links", "word || '>' || category"),
            (std::vector<std::string>{"'10>3'", "'11>8'", "'10>5'"}));
}

TEST_F(WordStoreTest, LinksAreIndexedByCategory) {
  brind_test::writeWordsDb(wordsDb(), WordFixture::numbered(14, 3));
  store_.fillFrom(wordsDb());
  EXPECT_EQ(count(store_.db_words(), "word_links"), 42);
  app::sqlite::Statement plan(store_.db_words(),
                              "EXPLAIN QUERY PLAN SELECT word FROM word_links WHERE category = 4");
  ASSERT_TRUE(plan.step());
  EXPECT_NE(plan.columnText(3).find("INDEX cat"), std::string::npos) << plan.columnText(3);
}

TEST_F(WordStoreTest, MissingOrDamagedListIsOneErrorNamingThePath) {
  struct Case {
    const char* label;
    void (*make)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {}},
      {"not a database",
       [](const std::filesystem::path& p) { std::ofstream(p) << std::string(2048, 'w'); }},
      {"empty file", [](const std::filesystem::path& p) { std::ofstream{p}; }},
      {"no words table",
       [](const std::filesystem::path& p) {
         brind_test::writeWordsDb(p, WordFixture::numbered(2, 2));
         const auto db = app::sqlite::open(p.string(), SQLITE_OPEN_READWRITE);
         app::sqlite::exec(db.get(), "DROP TABLE words");
       }},
      {"column missing",
       [](const std::filesystem::path& p) {
         const auto db = app::sqlite::open(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         app::sqlite::exec(db.get(),
                           "CREATE TABLE categories (id INTEGER, name_ru TEXT);"
                           "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
                           "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(wordsDb());
    c.make(wordsDb());
    try {
      store_.fillFrom(wordsDb());
      ADD_FAILURE() << "a damaged list must not load";
    } catch (const app::WordStoreError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The word list is missing or damaged: " + wordsDb().string());
      EXPECT_EQ(e.path(), wordsDb());
    }
    // A failed fill leaves nothing half-copied behind.
    EXPECT_EQ(count(store_.db_words(), "categories"), 0);
    EXPECT_EQ(count(store_.db_words(), "word_links"), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "words.db-journal"));
}

}  // namespace
