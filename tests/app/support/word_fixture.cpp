// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/support/word_fixture.h"

#include "app/sqlite_util.h"

namespace brind_test {
namespace {

// Keeps a missing text apart from an empty one: nullopt becomes NULL, while "" is bound as text.
void bindOptional(app::sqlite::Statement& statement, int index,
                  const std::optional<std::string>& text) {
  if (text) {
    statement.bind(index, *text);
  } else {
    statement.bindNull(index);
  }
}

void insertRow(app::sqlite::Statement& insert, int64_t id, const std::optional<std::string>& ru,
               const std::optional<std::string>& en) {
  insert.bind(1, id);
  bindOptional(insert, 2, ru);
  bindOptional(insert, 3, en);
  insert.run();
  insert.reset();
}

}  // namespace

WordFixture WordFixture::numbered(int categoryCount, int wordsPerCategory) {
  WordFixture fixture;
  int64_t wordId = 0;
  for (int c = 1; c <= categoryCount; ++c) {
    const std::string n = std::to_string(c);
    fixture.categories.push_back({c, "Категория " + n, "Category " + n});
    for (int w = 1; w <= wordsPerCategory; ++w) {
      const std::string suffix = n + "." + std::to_string(w);
      // Word ids run on across categories, so word w of category c has id (c - 1) *
      // wordsPerCategory + w: with three words each, word 2 of category 3 is 8. The link can reuse
      // that id because each word has one link.
      ++wordId;
      fixture.words.push_back({wordId, "Слово " + suffix, "Word " + suffix});
      fixture.links.push_back({wordId, wordId, c});
    }
  }
  return fixture;
}

void writeWordsDb(const std::filesystem::path& file, const WordFixture& fixture) {
  // A leftover file would make CREATE TABLE fail; removing an absent one is no error.
  std::filesystem::remove(file);
  const auto db = app::sqlite::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  app::sqlite::exec(db.get(),
                    "CREATE TABLE categories (id INTEGER PRIMARY KEY, name_ru TEXT, name_en TEXT);"
                    "CREATE TABLE words (id INTEGER PRIMARY KEY, word_ru TEXT, word_en TEXT);"
                    "CREATE TABLE word_links (id INTEGER PRIMARY KEY, word INTEGER, "
                    "category INTEGER);"
                    "BEGIN;");
  app::sqlite::Statement category(db.get(), "INSERT INTO categories VALUES (?1, ?2, ?3)");
  for (const auto& c : fixture.categories) insertRow(category, c.id, c.nameRu, c.nameEn);
  app::sqlite::Statement word(db.get(), "INSERT INTO words VALUES (?1, ?2, ?3)");
  for (const auto& w : fixture.words) insertRow(word, w.id, w.wordRu, w.wordEn);
  app::sqlite::Statement link(db.get(), "INSERT INTO word_links VALUES (?1, ?2, ?3)");
  for (const auto& l : fixture.links) {
    link.bind(1, l.id).bind(2, l.word).bind(3, l.category).run();
    link.reset();
  }
  app::sqlite::exec(db.get(), "COMMIT");
}

}  // namespace brind_test
