// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/word_lookup.h"

#include <algorithm>

namespace app {
namespace {

// Rejection draws before the exact (scanning) draw takes over; only a board
// history that excludes most links gets that far.
constexpr int kRejectionTries = 32;

const char* languageCode(const std::string& lang) {
  return lang == "ru" ? "ru" : "en";
}

bool isWhole(const sqlite::Statement& row, int column) {
  return row.columnType(column) == SQLITE_INTEGER;
}

}  // namespace

WordLookup::WordLookup(sqlite3* words) : db_(words), holdsConnection_(words, "SELECT 1") {
  readLinkWeights();
  readTexts();
  readLinks();
  readTiers();
  changesAtBuild_ = sqlite3_total_changes64(words);
}

// Links per category with running totals turn a random link number into its
// category with one binary search. Linked words without a text still count.
void WordLookup::readLinkWeights() {
  sqlite::Statement select(db_,
                           "SELECT category, count(*) FROM main.word_links "
                           "WHERE category <> 0 GROUP BY category ORDER BY category");
  while (select.step()) {
    totalLinks_ += select.columnInt(1);
    weights_.push_back({select.columnInt(0), select.columnInt(1), totalLinks_});
  }
}

// A text that is NULL or empty fails `<> ''`; a word id listed twice counts
// once, with the least of its texts (bytewise, as the store orders them).
void WordLookup::readTexts() {
  sqlite::Statement select(db_, "SELECT id, word_ru, word_en FROM main.words");
  while (select.step()) {
    if (!isWhole(select, 0)) continue;
    Texts& texts = texts_[select.columnInt(0)];
    keepLeast(texts.ru, select, 1);
    keepLeast(texts.en, select, 2);
  }
}

void WordLookup::keepLeast(std::string& least, const sqlite::Statement& row, int column) {
  if (row.columnType(column) == SQLITE_NULL) return;
  std::string text = row.columnText(column);
  if (!text.empty() && (least.empty() || text < least)) least = std::move(text);
}

// Links are read in the store's order, which is the order of a word's
// categories.
void WordLookup::readLinks() {
  sqlite::Statement select(db_, "SELECT word, category FROM main.word_links ORDER BY rowid");
  while (select.step()) {
    if (!isWhole(select, 0)) continue;
    const int64_t word = select.columnInt(0), category = select.columnInt(1);
    categoriesOf_[word].push_back(category);
    if (isWhole(select, 1) && category != 0) linked_[category].push_back(word);
  }
  for (auto& [category, words] : linked_) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
  }
}

// A store made before categories had tiers has no such column: every
// category is then an everyday one.
void WordLookup::readTiers() {
  sqlite::Statement column(
      db_, "SELECT 1 FROM pragma_table_info('categories', 'main') WHERE name = 'tier'");
  if (!column.step()) return;
  sqlite::Statement select(db_, "SELECT id, tier FROM main.categories WHERE tier > 1");
  while (select.step()) {
    if (isWhole(select, 0) && isWhole(select, 1)) tiers_[select.columnInt(0)] = select.columnInt(1);
  }
}

std::set<int64_t> WordLookup::categoriesAboveTier(int tier) const {
  std::set<int64_t> above;
  for (const auto& [category, its] : tiers_) {
    if (its > tier) above.insert(category);
  }
  return above;
}

bool WordLookup::isStale() const {
  return sqlite3_total_changes64(db_) != changesAtBuild_;
}

int64_t WordLookup::randomLinkCategory(const std::set<int64_t>& excluded, engine::Random& random) {
  if (totalLinks_ == 0) return 0;
  // A link drawn from all of them and kept only when it qualifies is a link
  // drawn from the qualifying ones: the same chances, at a search a draw.
  for (int attempt = 0; attempt < kRejectionTries; ++attempt) {
    const int64_t link = random.between(1, totalLinks_);
    const auto found = std::lower_bound(
        weights_.begin(), weights_.end(), link,
        [](const CategoryWeight& weight, int64_t upto) { return weight.upto < upto; });
    const int64_t category = found == weights_.end() ? 0 : found->category;
    if (found != weights_.end() && !excluded.contains(category)) return category;
  }
  return exactLinkCategory(excluded, random);
}

int64_t WordLookup::exactLinkCategory(const std::set<int64_t>& excluded, engine::Random& random) {
  int64_t total = 0;
  for (const CategoryWeight& weight : weights_) {
    if (!excluded.contains(weight.category)) total += weight.links;
  }
  if (total == 0) return 0;
  int64_t link = random.between(1, total);
  int64_t last = 0;
  for (const CategoryWeight& weight : weights_) {
    if (excluded.contains(weight.category)) continue;
    if (link <= weight.links) return weight.category;
    link -= weight.links;
    last = weight.category;
  }
  return last;
}

std::vector<UsableWord> WordLookup::usableWords(int64_t category, const std::string& lang) {
  std::vector<UsableWord> usable;
  const auto linked = linked_.find(category);
  if (linked == linked_.end()) return usable;
  const bool ru = std::string_view(languageCode(lang)) == "ru";
  for (const int64_t word : linked->second) {
    const auto texts = texts_.find(word);
    if (texts == texts_.end()) continue;
    const std::string& text = ru ? texts->second.ru : texts->second.en;
    if (!text.empty()) usable.push_back({word, text});
  }
  return usable;
}

std::vector<int64_t> WordLookup::categoriesOf(int64_t word) {
  const auto found = categoriesOf_.find(word);
  return found == categoriesOf_.end() ? std::vector<int64_t>{} : found->second;
}

const std::map<int64_t, std::string>& WordLookup::categoryNames(const std::string& lang) {
  const std::string code = languageCode(lang);
  auto found = names_.find(code);
  if (found != names_.end()) return found->second;
  sqlite::Statement select(
      db_,
      code == "ru"
          ? "SELECT id, name_ru FROM main.categories WHERE name_ru IS NOT NULL ORDER BY id, rowid"
          : "SELECT id, name_en FROM main.categories WHERE name_en IS NOT NULL ORDER BY id, rowid");
  std::map<int64_t, std::string> names;
  while (select.step()) names[select.columnInt(0)] = select.columnText(1);
  return names_.emplace(code, std::move(names)).first->second;
}

WordLookup& CurrentWordLookup::get() {
  if (!lookup_ || lookup_->isStale()) lookup_ = std::make_unique<WordLookup>(words_);
  return *lookup_;
}

}  // namespace app
