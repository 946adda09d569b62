// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/word_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/sqlite_util.h"
#include "app/support/word_fixture.h"
#include "support/temp_dir.h"

namespace {

using brind_test::WordFixture;

// One column of every row of a table as SQLite quotes it, in the order copied:
// NULL, 'text' or a number.
std::vector<std::string> quoted(sqlite3* db, const std::string& table, const std::string& column) {
  // SQLite's quote() keeps NULL and '' distinct in the returned text. The column is pasted into
  // the statement as it stands, so a caller may pass an expression as well as a name.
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

// Each test gets a new fixture object, hence an empty folder and a fresh store. The store is
// declared after the folder, so it is destroyed before the folder is removed.
class WordStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path wordsDb() const { return dir_ / "words.db"; }

  brind_test::TempDir dir_;
  app::WordStore store_;
};

TEST_F(WordStoreTest, CopiesEveryRowWithNullsAndEmptiesAsTheyAre) {
  WordFixture fixture;
  // The ids are out of order on purpose of the check below: the id is the rowid in the source
  // file, so the rows read back as 3, 5, 8 and the names follow that order. Between them the rows
  // hold a NULL and an empty text in both languages.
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
  // 14 categories of 3 words with one link each make 42.
  EXPECT_EQ(count(store_.db_words(), "word_links"), 42);
  app::sqlite::Statement plan(store_.db_words(),
                              "EXPLAIN QUERY PLAN SELECT word FROM word_links WHERE category = 4");
  ASSERT_TRUE(plan.step());
  // Column 3 of EXPLAIN QUERY PLAN is the readable detail. A full scan would name no index there,
  // while a covering index still contains the searched words.
  EXPECT_NE(plan.columnText(3).find("INDEX cat"), std::string::npos) << plan.columnText(3);
}

TEST_F(WordStoreTest, MissingOrDamagedListIsOneErrorNamingThePath) {
  struct Case {
    const char* label;
    void (*make)(const std::filesystem::path&);
  };
  // The cases fail at different depths: no file, 2048 bytes without SQLite's header, a zero-length
  // file that SQLite takes for a database without tables, and real databases that lack a table or
  // a column.
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {}},
      {"not a database",
       [](const std::filesystem::path& p) { std::ofstream(p) << std::string(2048, 'w'); }},
      {"empty file", [](const std::filesystem::path& p) { std::ofstream{p}; }},
      {"no words table",
       [](const std::filesystem::path& p) {
         brind_test::writeWordsDb(p, WordFixture::numbered(2, 2));
         const auto db = app::sqlite::open(p.string(), SQLITE_OPEN_READWRITE);
         // Categories and links keep their rows, 2 and 4, so the zero counts checked below would
         // expose a copy that stopped partway.
         app::sqlite::exec(db.get(), "DROP TABLE words");
       }},
      {"column missing",
       [](const std::filesystem::path& p) {
         const auto db = app::sqlite::open(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         // Only name_en is absent; all three tables exist.
         app::sqlite::exec(db.get(),
                           "CREATE TABLE categories (id INTEGER, name_ru TEXT);"
                           "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
                           "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, the last case would find the tables of the one before it and its CREATE TABLE
    // would fail.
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

// Fourteen categories of two words each: exactly one board in either language.
WordFixture oneBoard() {
  return WordFixture::numbered(14, 2);
}

struct ListCase {
  const char* label;
  WordFixture fixture;
  // Whether checkWordList must accept the list.
  bool fills;
};

std::vector<ListCase> listCases() {
  std::vector<ListCase> cases;
  cases.push_back({"one board's worth", oneBoard(), true});
  cases.push_back({"empty tables", WordFixture{}, false});
  WordFixture one;
  one.categories = {{1, "Кат", "Cat"}};
  one.words = {{1, "слово", "word"}};
  one.links = {{1, 1, 1}};
  cases.push_back({"one category with one word", one, false});
  WordFixture russianOnly = oneBoard();
  // The Russian texts alone would still fill a board, so a refusal shows that each language has to
  // fill one by itself.
  for (auto& word : russianOnly.words) word.wordEn = std::nullopt;
  cases.push_back({"every English text NULL", russianOnly, false});
  WordFixture emptyRussian = oneBoard();
  // This is the first of category 1's two words. With an empty text not counting, 13 categories
  // keep a Russian pair, one fewer than a board takes.
  emptyRussian.words[0].wordRu = "";
  cases.push_back({"a category short of one Russian word", emptyRussian, false});
  WordFixture onlyZero = WordFixture::numbered(20, 3);
  // Twenty categories of three words would be plenty, but generated ids start at 1, so these links
  // lead to no listed category.
  for (auto& link : onlyZero.links) link.category = 0;
  cases.push_back({"only category 0", onlyZero, false});
  // Every category shares its two words with the next: no two apart.
  WordFixture shared = oneBoard();
  // Odd word ids become 1 and even ones 2: link 5 gives (5 - 1) % 2 + 1 = 1 and link 6 gives 2.
  for (auto& link : shared.links) link.word = (link.word - 1) % 2 + 1;
  cases.push_back({"the same two words in every category", shared, false});
  WordFixture badWord = oneBoard();
  // Index 3 is word 4, the second word of category 2. The bytes FF and FE never occur in UTF-8.
  badWord.words[3].wordEn = std::string("W\xff\xfe");
  cases.push_back({"a category whose English pair has a word not in UTF-8", badWord, false});
  return cases;
}

TEST_F(WordStoreTest, AListThatCannotFillABoardInEitherLanguageIsDamaged) {
  for (const auto& c : listCases()) {
    SCOPED_TRACE(c.label);
    brind_test::writeWordsDb(wordsDb(), c.fixture);
    // Closed at the end of each pass, before the next case replaces the file.
    const auto source = app::sqlite::open(wordsDb().string(), SQLITE_OPEN_READONLY);
    std::ostringstream report;
    if (c.fills) {
      EXPECT_NO_THROW(app::checkWordList(source.get(), wordsDb(), report));
      continue;
    }
    try {
      app::checkWordList(source.get(), wordsDb(), report);
      ADD_FAILURE() << "a list that cannot fill a board must not load";
    } catch (const app::WordStoreError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The word list is missing or damaged: " + wordsDb().string());
    }
  }
}

TEST_F(WordStoreTest, AWordNotInUtf8IsReportedOnceAndLeftOutOfPlay) {
  // The list has room to spare: the two spoilt texts below leave categories 2 and 3 with two words
  // each in the affected language, so it still loads.
  WordFixture fixture = WordFixture::numbered(15, 3);
  fixture.words[4].wordRu = std::string("\xd0\xa1\xd0");  // cut in the middle of a letter
  fixture.words[7].wordEn = std::string("\xc0\xaf");      // an overlong slash
  brind_test::writeWordsDb(wordsDb(), fixture);
  const auto source = app::sqlite::open(wordsDb().string(), SQLITE_OPEN_READONLY);
  std::ostringstream report;
  app::checkWordList(source.get(), wordsDb(), report);
  EXPECT_EQ(report.str(),
            "words.db: the Russian text of word 5 is not valid UTF-8; it is left out of play\n"
            "words.db: the English text of word 8 is not valid UTF-8; it is left out of play\n");

  store_.fillFrom(wordsDb());
  sqlite3* db = store_.db_words();
  // Rows come back in rowid order, so index 4 is word 5 (category 2, word 2) and index 7 is word 8
  // (category 3, word 2).
  const auto ru = quoted(db, "words", "word_ru"), en = quoted(db, "words", "word_en");
  EXPECT_EQ(ru[4], "NULL");
  EXPECT_EQ(en[4], "'Word 2.2'") << "its other text stays in play";
  EXPECT_EQ(en[7], "NULL");
  EXPECT_EQ(ru[7], "'Слово 3.2'");
  EXPECT_EQ(count(db, "words"), 45) << "the word itself stays, with its links";
  EXPECT_TRUE(app::isPlayableText("Ёлка"));
  // These bytes have the shape of a three-byte letter but decode to U+D800, so checking lead and
  // continuation bytes alone would let them through.
  EXPECT_FALSE(app::isPlayableText("\xed\xa0\x80"));  // a lone surrogate
}

}  // namespace
