// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/support/board_context.h"

#include <stdexcept>

#include "app/sqlite_util.h"

namespace boards_test {

WordRows WordRows::numbered(int categoryCount, int perCategory) {
  WordRows rows;
  for (int c = 1; c <= categoryCount; ++c) {
    const std::string n = std::to_string(c);
    rows.categories.push_back({c, "Кат " + n, "Cat " + n});
    for (int k = 1; k <= perCategory; ++k) {
      const std::string suffix = n + "." + std::to_string(k);
      rows.addWord("с" + suffix, "w" + suffix, {c});
    }
  }
  return rows;
}

int64_t WordRows::addWord(std::optional<std::string> ru, std::optional<std::string> en,
                          const std::vector<int64_t>& linkedTo) {
  // Ids follow the number of words: with numbered(10, 2), category 3 gets words 5 and 6. A row
  // pushed into words by hand with another id can make a later one clash.
  const auto id = static_cast<int64_t>(words.size()) + 1;
  words.push_back({id, std::move(ru), std::move(en)});
  for (const int64_t category : linkedTo) links.push_back({id, category});
  return id;
}

namespace {

void bindText(app::sqlite::Statement& statement, int index,
              const std::optional<std::string>& text) {
  if (text) {
    statement.bind(index, *text);
  } else {
    statement.bindNull(index);
  }
}

}  // namespace

void WordRows::writeTo(sqlite3* db) const {
  app::sqlite::exec(db, "BEGIN");
  app::sqlite::Statement category(
      db, "INSERT INTO categories (id, name_ru, name_en) VALUES (?1, ?2, ?3)");
  for (const auto& c : categories) {
    category.bind(1, c.id);
    bindText(category, 2, c.ru);
    bindText(category, 3, c.en);
    category.run();
    category.reset();
  }
  app::sqlite::Statement link(db, "INSERT INTO word_links VALUES (?1, ?2, ?3)");
  int64_t linkId = 0;
  for (const auto& l : links) {
    link.bind(1, ++linkId).bind(2, l.word).bind(3, l.category).run();
    link.reset();
  }
  app::sqlite::Statement word(db, "INSERT INTO words VALUES (?1, ?2, ?3)");
  for (const auto& w : words) {
    word.bind(1, w.id);
    bindText(word, 2, w.ru);
    bindText(word, 3, w.en);
    word.run();
    word.reset();
  }
  app::sqlite::exec(db, "COMMIT");
}

namespace {

protocol::ServiceKeys testKeys() {
  protocol::ServiceKeys keys;
  keys.enhashPrefix = "abcdefghi";
  keys.enhashInfix = "0123456789";
  keys.enhashHmacKey = "ABCDEFGHIJKLMN";
  keys.styleInfix = "wxyz";
  keys.levelPrefix = "lvlpr";
  keys.levelInfix = "lvlinf";
  keys.levelHmacKey = "0123456789abcdef";
  return keys;
}

}  // namespace

BoardContext::BoardContext(const WordRows& rows, const std::string& lang) {
  settings_.emplace(app::SettingsStore::open(dir_.path(), 0));
  settings_->insertDefaultRows();
  rows.writeTo(words_.db_words());
  hashes_.emplace(app::Platform::Linux, testKeys(), "test-device");

  localization_.configure(lang, "US");
  ctx.services.localization = &localization_;
  ctx.services.translation = &localization_.init();
  ctx.services.lang = localization_.lang();

  ctx.services.engine = &engine;
  ctx.services.settings = &*settings_;
  ctx.services.db_words = words_.db_words();
  ctx.services.wordLookup = &wordLookup_;
  ctx.services.hashes = &*hashes_;
  ctx.layout.width = engine.content().width;
  ctx.layout.height = engine.content().height;
  ctx.layout.center_x = ctx.layout.width / 2;
  ctx.layout.center_y = ctx.layout.height / 2;
  keys = std::make_unique<app::KeyRouter>(ctx);
  ctx.services.keys = keys.get();
}

}  // namespace boards_test
