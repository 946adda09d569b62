// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/board_generator.h"

#include <algorithm>
#include <stdexcept>

#include "boards/board_history.h"
#include "tinkerloom/display_extensions.h"

namespace boards {

nlohmann::json boardToJson(const std::vector<BoardEntry>& entries) {
  nlohmann::json board = nlohmann::json::array();
  for (const auto& entry : entries) {
    board.push_back({{"word", entry.word},
                     {"categories", entry.categories},
                     {"correct_cat", entry.correct_cat},
                     {"index", entry.index}});
  }
  return board;
}

namespace {

// A missing or wrongly typed field rejects the whole entry, but a category that is not an integer
// is merely dropped from the list.
std::optional<BoardEntry> entryFromJson(const nlohmann::json& fields) {
  if (!fields.is_object()) return std::nullopt;
  const auto word = fields.find("word");
  const auto categories = fields.find("categories");
  const auto correct = fields.find("correct_cat");
  const auto index = fields.find("index");
  if (word == fields.end() || !word->is_string() || categories == fields.end() ||
      !categories->is_array() || correct == fields.end() || !correct->is_number_integer() ||
      index == fields.end() || !index->is_number_integer()) {
    return std::nullopt;
  }
  BoardEntry entry{word->get<std::string>(), {}, correct->get<int64_t>(), index->get<int>()};
  for (const auto& category : *categories) {
    if (category.is_number_integer()) entry.categories.push_back(category.get<int64_t>());
  }
  return entry;
}

}  // namespace

// Malformed entries are skipped, so the result can be shorter than the input; anything but an
// array gives an empty board.
std::vector<BoardEntry> boardFromJson(const nlohmann::json& board) {
  std::vector<BoardEntry> entries;
  if (!board.is_array()) return entries;
  for (const auto& fields : board) {
    if (auto entry = entryFromJson(fields)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<BoardEntry> drawPairs(app::WordLookup& lookup, std::set<int64_t> excluded,
                                  const std::string& lang, engine::Random& random, int attempts) {
  excluded.insert(0);
  std::set<int64_t> drawnWords{0};
  std::vector<BoardEntry> entries;
  for (int attempt = 0; attempt < attempts && entries.size() < kBoardWords; ++attempt) {
    const int64_t category = lookup.randomLinkCategory(excluded, random);
    std::vector<app::UsableWord> usable = lookup.usableWords(category, lang);
    std::erase_if(usable,
                  [&](const app::UsableWord& word) { return drawnWords.contains(word.id); });
    // A category short of words is passed over; it may come up again.
    if (usable.size() < 2) continue;
    const auto last = static_cast<int64_t>(usable.size()) - 1;
    const int64_t first = random.between(0, last);
    int64_t second = random.between(0, last - 1);
    if (second >= first) ++second;
    for (const int64_t pick : {first, second}) {
      const app::UsableWord& word = usable[static_cast<size_t>(pick)];
      entries.push_back({word.text, lookup.categoriesOf(word.id), category,
                         static_cast<int>(entries.size()) + 1});
      drawnWords.insert(word.id);
    }
    excluded.insert(category);
  }
  return entries;
}

int highestTierForLevel(int level) {
  if (level <= 15) return 1;
  if (level <= 30) return 2;
  return kAllTiers;
}

std::vector<BoardEntry> drawBoard(app::WordLookup& lookup, const std::set<int64_t>& olderCategories,
                                  const std::set<int64_t>& lastCategories, const std::string& lang,
                                  engine::Random& random, int highestTier) {
  const std::set<int64_t> aboveTier = lookup.categoriesAboveTier(highestTier);
  const auto withAbove = [&](std::set<int64_t> excluded) {
    excluded.insert(aboveTier.begin(), aboveTier.end());
    return excluded;
  };
  std::set<int64_t> both = olderCategories;
  both.insert(lastCategories.begin(), lastCategories.end());
  // A short board is never handed out: the history gives way, oldest first,
  // and the tiers only after the whole history.
  const std::set<int64_t> rounds[] = {withAbove(both), withAbove(lastCategories), aboveTier, {}};
  for (const std::set<int64_t>& excluded : rounds) {
    auto entries = drawPairs(lookup, excluded, lang, random);
    if (entries.size() == kBoardWords) return entries;
  }
  throw BoardGenerationError("the word list has too few categories with two words in \"" + lang +
                             "\" to fill a board");
}

// Carriers hold the entries' data and are not meant to be seen: they are hidden and placed at
// -100, -100. They are returned in drawing order.
std::vector<engine::ObjectPtr> addCarriers(engine::Group& container,
                                           const std::vector<BoardEntry>& entries,
                                           const std::string& font) {
  std::vector<engine::ObjectPtr> carriers;
  carriers.reserve(entries.size());
  for (const auto& entry : entries) {
    auto carrier =
        tinkerloom::newText(&container, std::to_string(entry.index), -100, -100, font, 1);
    carrier->isVisible = false;
    carrier->fields["word"] = entry.word;
    carrier->fields["index"] = entry.index;
    carrier->fields["correct_cat"] = entry.correct_cat;
    carrier->fields["categories"] = entry.categories;
    carriers.push_back(std::move(carrier));
  }
  return carriers;
}

// The result refers to random, which must outlive it.
PickBetween pickFrom(engine::Random& random) {
  return [&random](int64_t lo, int64_t hi) { return random.between(lo, hi); };
}

void shuffleBoard(engine::Group& container, const std::vector<engine::ObjectPtr>& carriers,
                  const PickBetween& pick) {
  // With no carriers the range 1 to 0 would be empty and there would be nothing to index.
  if (carriers.empty()) return;
  const auto count = static_cast<int64_t>(carriers.size());
  for (int move = 0; move < kShuffleMoves; ++move) {
    // The pick counts from 1, the vector from 0. Only the group is reordered; the carriers vector
    // keeps its order.
    container.insert(carriers[static_cast<size_t>(pick(1, count) - 1)]);
  }
}

// Follows the order of the children, which is how the shuffle reaches the result. Children without
// the four fields are passed over.
std::vector<BoardEntry> readCarriers(const engine::Group& container) {
  std::vector<BoardEntry> entries;
  for (const auto& child : container.children()) {
    if (auto entry = entryFromJson(child->fields)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<BoardEntry> generateWords(app::AppContext& ctx, engine::Group& container,
                                      int highestTier) {
  engine::Random& random = ctx.services.engine->random();
  std::vector<BoardEntry> drawn;
  advanceBoardHistory(*ctx.services.settings, [&](const BoardHistory& history) {
    drawn = drawBoard(wordLookup(ctx), history.older, history.last, ctx.services.lang, random,
                      highestTier);
    return boardToJson(drawn).dump();
  });
  shuffleBoard(container, addCarriers(container, drawn, ctx.layout.fonts.neucha), pickFrom(random));
  return readCarriers(container);
}

app::WordLookup& wordLookup(const app::AppContext& ctx) {
  if (!ctx.services.wordLookup) throw std::logic_error("no word lookup in the context");
  return ctx.services.wordLookup->get();
}

const std::map<int64_t, std::string>& categoryNames(const app::AppContext& ctx) {
  return wordLookup(ctx).categoryNames(ctx.services.lang);
}

}  // namespace boards
