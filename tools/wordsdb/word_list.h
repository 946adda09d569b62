// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The word list as the game's words.db holds it: categories, words and the links
// that put a word into a category. A text or name that is absent in a language is
// std::nullopt (NULL in the database).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wordsdb {

enum class Lang { ru, en };
inline constexpr Lang kLanguages[] = {Lang::ru, Lang::en};
inline const char* langCode(Lang lang) {
  return lang == Lang::ru ? "ru" : "en";
}

using Text = std::optional<std::string>;

// How widely a category is known: 1 everyday (fruit, pets), 2 known to most
// (dog breeds, board games), 3 specialist (coffee drinks, handicrafts). The
// campaign's early levels draw only the lower tiers.
inline constexpr int kEverydayTier = 1;
inline constexpr int kSpecialistTier = 3;

struct Category {
  int64_t id = 0;
  Text name_ru;
  Text name_en;
  int tier = kEverydayTier;
  const Text& name(Lang lang) const { return lang == Lang::ru ? name_ru : name_en; }
};

struct Word {
  int64_t id = 0;
  Text word_ru;
  Text word_en;
  const Text& text(Lang lang) const { return lang == Lang::ru ? word_ru : word_en; }
  // A word can be drawn in a language only when its text there is neither
  // missing nor empty.
  bool usableIn(Lang lang) const { return text(lang).has_value() && !text(lang)->empty(); }
};

struct Link {
  int64_t id = 0;
  int64_t word = 0;
  int64_t category = 0;
};

struct WordList {
  std::vector<Category> categories;
  std::vector<Word> words;
  std::vector<Link> links;
};

}  // namespace wordsdb
