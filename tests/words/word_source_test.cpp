// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_source.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <tuple>
#include <vector>

#include "words/support/temp_folder.h"
#include "wordsdb/word_database.h"

namespace {

using namespace wordsdb;
using words_test::TempFolder;

// Ids in the register are deliberately not 1, 2, 3: the file decides them.
const char* const kRegister =
    "# id | key | Russian | English\n"
    "7 | fruit | Фрукты | Fruit\n"
    "3 | colours | Цвета | Colours\n"
    "12 | proverbs | Поговорки | -\n";

// Two word files: "10-food" is read before "20-colours" whatever the folder says.
const char* const kFood =
    "== fruit\n"
    "яблоко | apple\n"
    "лайм | lime\n"
    "\n"
    "# a comment between words\n"
    "персик | peach\n";
// Lime and peach repeat lines of kFood and so become second links of existing words. A "-" marks a
// text that the language lacks.
const char* const kColours =
    "== colours\n"
    "красный | red\n"
    "лайм | lime\n"
    "персик | peach\n"
    "== proverbs\n"
    "авось | -\n"
    "небось | -\n";

struct Row {
  int64_t id;
  std::string a;  // NULL reads as "<null>"
  std::string b;
  bool operator==(const Row&) const = default;
};
// GoogleTest prints rows through this when a comparison fails; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.id << ", " << r.a << ", " << r.b << "}";
}

// Runs one SELECT and returns its rows in the order SQLite gives them. The first column is read as
// an integer and the next two as text, so the statement needs at least three. A failed open or
// prepare is recorded with EXPECT, since ASSERT needs a function returning void.
std::vector<Row> query(const std::filesystem::path& db, const char* sql) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  const auto text = [&](int c) {
    // SQLite gives a null pointer for NULL, from which no std::string can be made; the text is
    // copied because the pointer does not outlive the next step.
    const auto* p = sqlite3_column_text(stmt, c);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string("<null>");
  };
  std::vector<Row> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    rows.push_back({sqlite3_column_int64(stmt, 0), text(1), text(2)});
  sqlite3_finalize(stmt);
  sqlite3_close_v2(raw);
  return rows;
}

class WordBuilder : public ::testing::Test {
 protected:
  // Writes the sources, reads them back and returns the path of the database. The extra text goes
  // to the end of the register and of 20-colours.txt, the last file read, so additions follow all
  // earlier lines. A test may call it twice: the sources are overwritten and the database goes to
  // the same path. That path is in the source folder, so the reader has to pass over words.db.
  std::filesystem::path build(const std::string& extraRegister = "",
                              const std::string& extraWords = "") {
    folder_.write("categories.txt", kRegister + extraRegister);
    folder_.write("20-colours.txt", kColours + extraWords);
    folder_.write("10-food.txt", kFood);
    const auto result = readSourceFolder(folder_.path());
    for (const auto& e : result.errors) ADD_FAILURE() << formatError(e);
    const auto db = folder_.path() / "words.db";
    writeWordDatabase(result.list, db);
    return db;
  }
  TempFolder folder_;
};

TEST_F(WordBuilder, WritesTheThreeTablesWithIdsFromTheSources) {
  const auto db = build();
  // The register lists 7, 3 and 12; the rows come in id order. The "-" given as the English name
  // of category 12 is stored as NULL.
  EXPECT_EQ(query(db, "SELECT id, name_ru, name_en FROM categories"),
            (std::vector<Row>{
                {3, "Цвета", "Colours"}, {7, "Фрукты", "Fruit"}, {12, "Поговорки", "<null>"}}));
  // Words are numbered in order of first appearance; lime and peach, listed
  // again under colours, stay one word each.
  EXPECT_EQ(query(db, "SELECT id, word_ru, word_en FROM words"),
            (std::vector<Row>{{1, "яблоко", "apple"},
                              {2, "лайм", "lime"},
                              {3, "персик", "peach"},
                              {4, "красный", "red"},
                              {5, "авось", "<null>"},
                              {6, "небось", "<null>"}}));
  // There is one link per word line, in reading order: the fifth is lime under colours, which ties
  // word 2 to category 3. query() gives both ids as text.
  EXPECT_EQ(query(db, "SELECT id, word, category FROM word_links"),
            (std::vector<Row>{{1, "1", "7"},
                              {2, "2", "7"},
                              {3, "3", "7"},
                              {4, "4", "3"},
                              {5, "2", "3"},
                              {6, "3", "3"},
                              {7, "5", "12"},
                              {8, "6", "12"}}));
}

TEST_F(WordBuilder, TheSameSourcesGiveTheSameRows) {
  const char* const all =
      "SELECT 'c', id, name_ru, name_en FROM categories UNION ALL "
      "SELECT 'w', id, word_ru, word_en FROM words UNION ALL "
      "SELECT 'l', id, word, category FROM word_links";
  // The second build() writes to the path of the first, so the first rows must be read out before
  // it.
  const auto first = query(build(), all);
  EXPECT_EQ(query(build(), all), first);
}

TEST_F(WordBuilder, AppendingACategoryKeepsEveryEarlierId) {
  const char* const cats = "SELECT id, name_ru, name_en FROM categories";
  const char* const words = "SELECT id, word_ru, word_en FROM words";
  const char* const links = "SELECT id, word, category FROM word_links";
  const auto db = build();
  const auto before = std::make_tuple(query(db, cats), query(db, words), query(db, links));

  // A new category between the existing ids, its block at the end of a file,
  // sharing one existing word.
  const auto grown = build("5 | berries | Ягоды | Berries\n",
                           "== berries\nклубника | strawberry\nкрасный | red\n");
  const auto after = std::make_tuple(query(grown, cats), query(grown, words), query(grown, links));
  auto [cBefore, wBefore, lBefore] = before;
  auto [cAfter, wAfter, lAfter] = after;
  // The ids are now 3, 5, 7 and 12, so the new row stands at index 1; with it removed, the rest
  // must equal the old table.
  EXPECT_EQ(cAfter[1], (Row{5, "Ягоды", "Berries"}));
  cAfter.erase(cAfter.begin() + 1);
  EXPECT_EQ(cAfter, cBefore);
  // New words and links may only come after the old ones: strawberry becomes word 7, and the links
  // grow from 8 to 10.
  EXPECT_EQ(std::vector<Row>(wAfter.begin(), wAfter.begin() + long(wBefore.size())), wBefore);
  EXPECT_EQ(std::vector<Row>(lAfter.begin(), lAfter.begin() + long(lBefore.size())), lBefore);
  EXPECT_EQ(lAfter.back(), (Row{10, "4", "5"}));  // red gains a second category
}

TEST(WordSources, WithoutTheRegisterTheFolderIsRejected) {
  TempFolder folder;
  folder.write("10-food.txt", kFood);
  // The fruit block has no register entry to refer to either, yet the missing register is the one
  // error reported.
  const auto result = readSourceFolder(folder.path());
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].file.find("categories.txt"), std::string::npos);
}

struct BadLine {
  const char* what;
  std::string registerText;
  std::string wordText;
  const char* file;  // where the error must point
  int line;
  const char* message;  // a part of the message
};

TEST(WordSources, EveryBadLineIsReportedWithItsFileAndLine) {
  const std::string reg = "1 | fruit | Фрукты | Fruit\n";
  const std::string ok = "== fruit\nяблоко | apple\n";
  const BadLine cases[] = {
      {"missing field", reg, ok + "груша\n", "words.txt", 3, "needs 2 fields"},
      {"extra field", reg, ok + "груша | pear | 2\n", "words.txt", 3, "needs 2 fields"},
      {"empty field", reg, ok + "груша | \n", "words.txt", 3, "missing English text"},
      {"no text at all", reg, ok + "- | -\n", "words.txt", 3, "no text in either"},
      {"stray tab", reg, ok + "груша |\tpear\n", "words.txt", 3, "tab"},
      {"double space", reg, ok + "грецкий  орех | walnut\n", "words.txt", 3, "double space"},
      {"broken UTF-8", reg,
       ok + "груша | pe\xff"
            "ar\n",
       "words.txt", 3, "UTF-8"},
      {"unknown category", reg, "== vegetables\nморковь | carrot\n", "words.txt", 1,
       "unknown category \"vegetables\""},
      {"word before a block", reg, "яблоко | apple\n", "words.txt", 1, "outside a category"},
      {"block opened twice", reg, ok + "== fruit\nгруша | pear\n", "words.txt", 3,
       "already used at words.txt:1"},
      {"word twice in a block", reg, ok + "яблоко | apple\n", "words.txt", 3, "listed twice"},
      {"category id 0", "0 | fruit | Фрукты | Fruit\n", "", "categories.txt", 1, "from 1 up"},
      {"category id not a number", "x1 | fruit | Фрукты | Fruit\n", "", "categories.txt", 1,
       "from 1 up"},
      {"category id twice", reg + "1 | veg | Овощи | Vegetables\n", "", "categories.txt", 2,
       "category id 1 is already used at categories.txt:1"},
      {"category key twice", reg + "2 | fruit | Овощи | Vegetables\n", "", "categories.txt", 2,
       "key \"fruit\" is already used"},
      {"category key with capitals", "1 | Fruit | Фрукты | Fruit\n", "", "categories.txt", 1,
       "lower-case"},
      {"category without a name", "1 | fruit | - | -\n", "", "categories.txt", 1, "no name"},
      {"category line short of a field", "1 | fruit | Фрукты\n", "", "categories.txt", 1,
       "needs 4 or 5 fields"},
      {"category tier 0", "1 | fruit | Фрукты | Fruit | 0\n", "", "categories.txt", 1,
       "tier must be 1, 2 or 3"},
      {"category tier 4", "1 | fruit | Фрукты | Fruit | 4\n", "", "categories.txt", 1,
       "tier must be 1, 2 or 3"},
      {"category tier not a number", "1 | fruit | Фрукты | Fruit | x\n", "", "categories.txt", 1,
       "tier must be 1, 2 or 3"},
      {"stray tab in the register", "1 | fruit | Фрукты |\tFruit\n", "", "categories.txt", 1,
       "tab"},
  };
  for (const auto& c : cases) {
    const auto result =
        parseSources({"categories.txt", c.registerText}, {{"words.txt", c.wordText}});
    ASSERT_EQ(result.errors.size(), 1u) << c.what;
    const auto& e = result.errors[0];
    EXPECT_EQ(e.file, c.file) << c.what;
    EXPECT_EQ(e.line, c.line) << c.what;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.message;
  }
}

TEST(WordSources, CommentsBlankLinesAndWindowsLineEndsAreNotErrors) {
  const auto result =
      parseSources({"categories.txt", "# header\r\n\r\n1 | fruit | Фрукты | Fruit\r\n"},
                   {{"words.txt", "== fruit\r\n   # indented comment\r\nяблоко | apple\r\n"}});
  EXPECT_TRUE(result.errors.empty());
  ASSERT_EQ(result.list.words.size(), 1u);
  // If the carriage return of a Windows line end were kept, it would be the last character of this
  // text.
  EXPECT_EQ(result.list.words[0].word_en, "apple");
}

TEST(WordSources, ALineNumberCountsCommentsAndBlankLines) {
  const auto result = parseSources({"categories.txt", "1 | fruit | Фрукты | Fruit\n"},
                                   {{"words.txt", "# one\n\n== fruit\n\n# five\nгруша\n"}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(formatError(result.errors[0]).substr(0, 12), "words.txt:6:");
}

TEST(WordSources, ACategoryWithoutATierIsAnEverydayOneAndTheTierReachesTheDatabase) {
  TempFolder folder;
  folder.write("categories.txt", "1 | fruit | Фрукты | Fruit\n2 | thuja | Туи | Thujas | 3\n");
  folder.write("words.txt", "== fruit\nяблоко | apple\n== thuja\nтуя | thuja\n");
  const auto result = readSourceFolder(folder.path());
  ASSERT_TRUE(result.errors.empty());
  const auto db = folder.path() / "words.db";
  writeWordDatabase(result.list, db);
  const auto back = readWordDatabase(db);
  ASSERT_EQ(back.categories.size(), 2u);
  EXPECT_EQ(back.categories[0].tier, 1);
  EXPECT_EQ(back.categories[1].tier, 3);
}

// A word is recognised by both texts together: лайм | lime above is one word in two categories,
// while ключ becomes two words.
TEST(WordSources, TextsThatDifferInOneLanguageAreTwoWords) {
  // Same Russian, different English: two words; the check, not the reader,
  // reports the repeated Russian text.
  const auto result = parseSources({"categories.txt", "1 | a | А | A\n2 | b | Б | B\n"},
                                   {{"words.txt", "== a\nключ | key\n== b\nключ | spring\n"}});
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.list.words.size(), 2u);
}

}  // namespace
