// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hand-built application context for the board tests: a manual-clock
// engine, a settings store in a fresh folder, an in-memory word store filled
// from rows written here, the integrity hashes and the real texts.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/integrity_hash.h"
#include "app/key_router.h"
#include "app/l10n.h"
#include "app/settings_store.h"
#include "app/word_lookup.h"
#include "app/word_store.h"
#include "engine/engine.h"
#include "support/temp_dir.h"

namespace boards_test {

// Rows of the word store's three tables, written in the order given.
struct WordRows {
  struct Category {
    int64_t id;
    std::optional<std::string> ru, en;  // nullopt is NULL
  };
  struct Word {
    int64_t id;
    std::optional<std::string> ru, en;
  };
  struct Link {
    int64_t word, category;
  };
  std::vector<Category> categories;
  std::vector<Word> words;
  std::vector<Link> links;

  // Categories 1..n named "Cat c"/"Кат c", each with `perCategory` words
  // "w<c>.<k>"/"с<c>.<k>" linked to it alone.
  static WordRows numbered(int categoryCount, int perCategory);
  // A new word (next free id) linked to `categories` in that order.
  int64_t addWord(std::optional<std::string> ru, std::optional<std::string> en,
                  const std::vector<int64_t>& linkedTo);
  void writeTo(sqlite3* wordStore) const;
};

class BoardContext {
 public:
  explicit BoardContext(const WordRows& rows = WordRows::numbered(45, 3),
                        const std::string& lang = "en");

  app::AppContext ctx;
  engine::Engine engine{engine::Engine::ClockMode::Manual, 1366, 768};
  // Keys reach the screens as the game's start-up routes them.
  std::unique_ptr<app::KeyRouter> keys;
  app::SettingsStore& settings() { return *settings_; }
  app::IntegrityHash& hashes() { return *hashes_; }
  sqlite3* words() { return words_.db_words(); }

 private:
  brind_test::TempDir dir_;
  std::optional<app::SettingsStore> settings_;
  app::WordStore words_;
  app::CurrentWordLookup wordLookup_{words_.db_words()};
  std::optional<app::IntegrityHash> hashes_;
  app::l10n::Localization localization_;
};

}  // namespace boards_test
