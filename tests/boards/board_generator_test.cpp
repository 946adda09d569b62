// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/board_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "app/sqlite_util.h"
#include "boards/board_history.h"
#include "boards/support/board_context.h"
#include "boards/support/failing_disk.h"

namespace {

using boards::BoardEntry;
using boards_test::BoardContext;
using boards_test::WordRows;

std::set<int64_t> drawnFor(const std::vector<BoardEntry>& entries) {
  std::set<int64_t> categories;
  for (const auto& entry : entries) categories.insert(entry.correct_cat);
  return categories;
}

std::set<int64_t> intersection(const std::set<int64_t>& a, const std::set<int64_t>& b) {
  std::set<int64_t> both;
  std::ranges::set_intersection(a, b, std::inserter(both, both.begin()));
  return both;
}

// A fresh invisible group per board, as a board screen makes it.
std::vector<BoardEntry> nextBoard(BoardContext& board) {
  auto group = engine::newGroup();
  return boards::generateWords(board.ctx, *group);
}

std::vector<BoardEntry> storedLastBoard(BoardContext& board) {
  return boards::boardFromJson(
      nlohmann::json::parse(board.settings().getText("last_words").value_or("null")));
}

// The invariants every board keeps, whatever the word list.
void expectWellFormed(const std::vector<BoardEntry>& drawingOrder) {
  ASSERT_EQ(drawingOrder.size(), 28u);
  std::set<std::string> words;
  std::map<int64_t, int> perCategory;
  for (size_t i = 0; i < drawingOrder.size(); ++i) {
    const BoardEntry& entry = drawingOrder[i];
    EXPECT_EQ(entry.index, static_cast<int>(i) + 1);
    EXPECT_FALSE(entry.word.empty());
    EXPECT_TRUE(words.insert(entry.word).second) << entry.word << " stands twice";
    EXPECT_NE(std::ranges::find(entry.categories, entry.correct_cat), entry.categories.end());
    EXPECT_NE(entry.correct_cat, 0);
    ++perCategory[entry.correct_cat];
    if (i % 2 == 1) {
      EXPECT_EQ(entry.correct_cat, drawingOrder[i - 1].correct_cat);
    }
  }
  EXPECT_EQ(perCategory.size(), 14u);
}

TEST(BoardHistoryWindow, ThreeBoardsShareNoCategoryAndTheFourthReturnsToTheFirst) {
  // 42 categories are exactly three boards' worth: the third board must take
  // the 14 left over, and the fourth, with boards two and three excluded, can
  // only take the first board's again.
  BoardContext board(WordRows::numbered(42, 3));
  std::vector<std::set<int64_t>> drawn;
  for (int i = 0; i < 4; ++i) {
    const auto entries = nextBoard(board);
    expectWellFormed(storedLastBoard(board));
    drawn.push_back(drawnFor(entries));
  }
  EXPECT_TRUE(intersection(drawn[0], drawn[1]).empty());
  EXPECT_TRUE(intersection(drawn[2], drawn[0]).empty());
  EXPECT_TRUE(intersection(drawn[2], drawn[1]).empty());
  EXPECT_EQ(drawn[3], drawn[0]);
}

TEST(BoardHistoryWindow, PrevWordsTakesTheLastBoardsTextAndEachKeyKeepsOneRow) {
  BoardContext board;
  nextBoard(board);
  EXPECT_EQ(board.settings().getText("prev_words"), "");  // no board before the first

  // Stray duplicate rows, and a last board that does not decode.
  board.settings().setText("last_words", "not json");
  sqlite3* db = board.settings().db_storage();
  app::sqlite::exec(db,
                    "INSERT INTO settings (var, text) VALUES ('last_words', 'not json');"
                    "INSERT INTO settings (var, text) VALUES ('prev_words', '[]')");
  nextBoard(board);
  EXPECT_EQ(board.settings().rowCount("prev_words"), 1);
  EXPECT_EQ(board.settings().rowCount("last_words"), 1);
  EXPECT_EQ(board.settings().getText("prev_words"), "not json");

  const std::string second = board.settings().getText("last_words").value();
  nextBoard(board);
  EXPECT_EQ(board.settings().getText("prev_words"), second);
}

// A player runs the game twice on one data folder: one copy draws its board
// while the other toggles the sound and plays a board of its own.
TEST(BoardHistoryWindow, TheOtherCopyWritingWhileABoardIsDrawnStopsNeither) {
  BoardContext board;
  const std::filesystem::path file = sqlite3_db_filename(board.settings().db_storage(), "main");
  auto otherCopy = app::SettingsStore::open(file.parent_path(), 1700000000);
  nextBoard(board);
  const std::string before = board.settings().getText("last_words").value();

  ASSERT_NO_THROW(boards::advanceBoardHistory(board.settings(), [&](const boards::BoardHistory&) {
    otherCopy.setSetting("nosound", 1);
    boards::advanceBoardHistory(otherCopy, "[]", "[7]");
    return std::string("[8]");
  }));
  EXPECT_TRUE(board.settings().allWritten());
  EXPECT_TRUE(otherCopy.allWritten());
  EXPECT_EQ(otherCopy.getText("last_words"), "[8]") << "the later board is the last one";
  EXPECT_EQ(otherCopy.getText("prev_words"), before);
  EXPECT_EQ(board.settings().getSetting("nosound"), 1);
  nextBoard(board);  // and the next board goes on as usual
}

// The disk fills up during play: the boards go on, each still keeps the two
// before it out, and once there is room the next board stores the history.
TEST(BoardHistoryWindow, BoardsDrawnOnAFullDiskStillCountAndAreStoredOnceThereIsRoom) {
  boards_test::FailingDisk disk;
  BoardContext board(WordRows::numbered(42, 3));
  const auto first = drawnFor(nextBoard(board));
  disk.failWrites(SQLITE_FULL);
  const auto second = drawnFor(nextBoard(board));
  const auto third = drawnFor(nextBoard(board));
  EXPECT_TRUE(intersection(second, first).empty());
  EXPECT_TRUE(intersection(third, first).empty());
  EXPECT_TRUE(intersection(third, second).empty());
  EXPECT_FALSE(board.settings().allWritten());

  disk.heal();
  const auto fourth = nextBoard(board);
  EXPECT_EQ(drawnFor(fourth), first) << "boards two and three were kept out";
  EXPECT_TRUE(board.settings().allWritten());
  const std::filesystem::path file = sqlite3_db_filename(board.settings().db_storage(), "main");
  auto fromFile = app::SettingsStore::open(file.parent_path(), 1700000000);
  EXPECT_EQ(drawnFor(boards::boardFromJson(
                nlohmann::json::parse(fromFile.getText("last_words").value_or("null")))),
            first);
  EXPECT_EQ(boards::drawnCategories(fromFile.getText("prev_words").value_or("")), third);
}

TEST(BoardHistoryWindow, StoredCategoriesAreReadFromBothBoards) {
  EXPECT_EQ(boards::drawnCategories(R"([{"correct_cat": 4}, {"correct_cat": 9, "word": "x"}])"),
            (std::set<int64_t>{4, 9}));
  for (const char* unreadable : {"", "{}", "[1, \"a\", {\"correct_cat\": \"7\"}]", "[{"}) {
    EXPECT_TRUE(boards::drawnCategories(unreadable).empty()) << unreadable;
  }
}

TEST(BoardCarriers, TwentyEightInvisibleCarriersMatchTheStoredBoard) {
  BoardContext board;
  auto group = engine::newGroup();
  const auto playOrder = boards::generateWords(board.ctx, *group);

  ASSERT_EQ(group->numChildren(), 28u);
  for (const auto& child : group->children()) {
    ASSERT_EQ(child->kind(), engine::Kind::Text);
    const auto& text = static_cast<const engine::Text&>(*child);
    EXPECT_EQ(text.text(), std::to_string(child->fields["index"].get<int>()));
    EXPECT_EQ(text.fontSize(), 1);
    EXPECT_EQ(text.x, -100);
    EXPECT_EQ(text.y, -100);
    EXPECT_FALSE(text.isVisible);
  }
  EXPECT_EQ(boards::readCarriers(*group), playOrder);

  // The stored board lists the same entries in drawing order, pairs adjacent.
  const auto stored = storedLastBoard(board);
  expectWellFormed(stored);
  auto sorted = playOrder;
  std::ranges::sort(sorted, {}, &BoardEntry::index);
  EXPECT_EQ(sorted, stored);
  EXPECT_NE(playOrder, stored) << "the carriers were not shuffled";

  const auto json = nlohmann::json::parse(board.settings().getText("last_words").value());
  for (const auto& entry : json) {
    EXPECT_EQ(entry.size(), 4u);
    for (const char* member : {"word", "categories", "correct_cat", "index"}) {
      EXPECT_TRUE(entry.contains(member)) << member;
    }
  }
}

TEST(BoardWords, AWordOfSeveralCategoriesCarriesThemAllAndStandsOnceOnly) {
  // Sixteen categories of two words, and one word linked to every category.
  WordRows rows = WordRows::numbered(16, 2);
  std::vector<int64_t> all;
  for (int64_t c = 16; c >= 1; --c) all.push_back(c);  // link order differs from id order
  rows.addWord("общее", "shared", all);
  BoardContext board(rows);

  for (uint64_t seed = 1; seed <= 30; ++seed) {
    board.engine.random().seed(seed);
    auto& lookup = boards::wordLookup(board.ctx);
    const auto entries = boards::drawPairs(lookup, {}, "en", board.engine.random());
    expectWellFormed(entries);
    const auto shared = std::ranges::find(entries, std::string("shared"), &BoardEntry::word);
    if (shared != entries.end()) {
      EXPECT_EQ(shared->categories, all);
    }
  }
}

TEST(BoardWords, ExcludedCategoriesStillShowInTheCategoriesAWordCarries) {
  // Sixteen categories of two words; category 5's second word is x, which is
  // linked to 5, then to 1 and 2, the categories of the last board.
  WordRows rows;
  for (int64_t c = 1; c <= 16; ++c) {
    const std::string n = std::to_string(c);
    rows.categories.push_back({c, "Кат " + n, "Cat " + n});
    rows.addWord("с" + n, "w" + n, {c});
    if (c != 5) rows.addWord("с" + n + "b", "w" + n + "b", {c});
  }
  rows.addWord("икс", "x", {5, 1, 2});
  BoardContext board(rows);
  board.settings().setText("last_words", R"([{"correct_cat": 1}, {"correct_cat": 2}])");

  // 14 categories remain, so 5 and with it x must be drawn.
  const auto entries = nextBoard(board);
  const auto found = std::ranges::find(entries, std::string("x"), &BoardEntry::word);
  ASSERT_NE(found, entries.end());
  EXPECT_EQ(found->categories, (std::vector<int64_t>{5, 1, 2}));
  EXPECT_EQ(found->correct_cat, 5);
}

// Categories 1, 2 and 3 with 2, 6 and 4 links, and twenty links to category 0;
// `heavy` adds category 4 with 3000 links, so that excluding it leaves so few
// qualifying links that drawing all and keeping the qualifying ones rarely
// succeeds and the exact draw over the remaining links has to take over.
WordRows weightedLinks(bool heavy) {
  WordRows rows;
  const std::pair<int64_t, int> sizes[] = {{1, 2}, {2, 6}, {3, 4}, {0, 20}, {4, heavy ? 3000 : 0}};
  for (const auto& [category, links] : sizes) {
    if (links == 0) continue;
    rows.categories.push_back({category, "Кат", "Cat"});
    for (int k = 0; k < links; ++k) rows.addWord("с", "w", {category});
  }
  return rows;
}

TEST(BoardCategoryChoice, ACategorysChanceFollowsItsLinksAmongTheQualifyingOnes) {
  struct Case {
    const char* name;
    bool heavy;
    std::set<int64_t> excluded;
    std::map<int64_t, double> shares;
  };
  const Case cases[] = {
      {"nothing excluded", false, {}, {{1, 2.0 / 12}, {2, 6.0 / 12}, {3, 4.0 / 12}}},
      {"one excluded", false, {2}, {{1, 2.0 / 6}, {3, 4.0 / 6}}},
      {"most links excluded", true, {4}, {{1, 2.0 / 12}, {2, 6.0 / 12}, {3, 4.0 / 12}}},
      {"most links and one more excluded", true, {2, 4}, {{1, 2.0 / 6}, {3, 4.0 / 6}}},
      {"every category excluded", true, {1, 2, 3, 4}, {{0, 1.0}}},
  };
  constexpr int kDraws = 6000;
  for (const auto& c : cases) {
    BoardContext board(weightedLinks(c.heavy));
    auto& lookup = boards::wordLookup(board.ctx);
    std::map<int64_t, int> counts;
    for (int i = 0; i < kDraws; ++i) {
      ++counts[lookup.randomLinkCategory(c.excluded, board.engine.random())];
    }
    std::set<int64_t> drawn, expected;
    for (const auto& [category, count] : counts) drawn.insert(category);
    for (const auto& [category, share] : c.shares) expected.insert(category);
    EXPECT_EQ(drawn, expected) << c.name;
    for (const auto& [category, share] : c.shares) {
      EXPECT_NEAR(static_cast<double>(counts[category]) / kDraws, share, 0.03)
          << c.name << ", category " << category;
    }
  }
}

struct LanguageCase {
  const char* lang;
  bool shortCategoryMayShow;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << c.lang;
}

class BoardLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(BoardLanguage, OnlyWordsWithATextInThePlayersLanguageAreDrawn) {
  // Category 99 has three Russian words but only one English one.
  WordRows rows = WordRows::numbered(15, 2);
  rows.categories.push_back({99, "Кат 99", "Cat 99"});
  rows.addWord("р1", "e1", {99});
  rows.addWord("р2", std::nullopt, {99});
  rows.addWord("р3", "", {99});
  BoardContext board(rows, GetParam().lang);

  bool shortCategoryShown = false;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    board.engine.random().seed(seed);
    const auto entries = boards::drawPairs(boards::wordLookup(board.ctx), {}, GetParam().lang,
                                           board.engine.random());
    expectWellFormed(entries);
    // Russian words here start with a Cyrillic letter, English ones with ASCII.
    const bool russian = std::string(GetParam().lang) == "ru";
    for (const auto& entry : entries) {
      EXPECT_EQ(static_cast<unsigned char>(entry.word[0]) >= 0x80, russian) << entry.word;
    }
    shortCategoryShown = shortCategoryShown || drawnFor(entries).contains(99);
  }
  EXPECT_EQ(shortCategoryShown, GetParam().shortCategoryMayShow);
}

INSTANTIATE_TEST_SUITE_P(Languages, BoardLanguage,
                         testing::Values(LanguageCase{"en", false}, LanguageCase{"ru", true}),
                         [](const auto& info) { return std::string(info.param.lang); });

TEST(BoardShortOfCategories, TheHistoryGivesWayOldestFirst) {
  // 30 categories: the third board cannot avoid both earlier boards, but it
  // can still avoid the last one.
  BoardContext board(WordRows::numbered(30, 2));
  std::vector<std::set<int64_t>> drawn;
  for (int i = 0; i < 3; ++i) drawn.push_back(drawnFor(nextBoard(board)));
  expectWellFormed(storedLastBoard(board));
  EXPECT_TRUE(intersection(drawn[2], drawn[1]).empty());
  EXPECT_FALSE(intersection(drawn[2], drawn[0]).empty());
}

TEST(BoardShortOfCategories, FifteenCategoriesStillGiveFullBoardsEveryTime) {
  BoardContext board(WordRows::numbered(15, 2));
  for (int i = 0; i < 3; ++i) {
    nextBoard(board);
    expectWellFormed(storedLastBoard(board));
  }
}

TEST(BoardShortOfCategories, AWordListThatCannotFillABoardFailsAndKeepsTheHistory) {
  // Thirteen usable categories, and one whose words have no English text.
  WordRows rows = WordRows::numbered(13, 3);
  rows.categories.push_back({14, "Кат 14", "Cat 14"});
  rows.addWord("а", std::nullopt, {14});
  rows.addWord("б", "", {14});
  BoardContext board(rows);
  board.settings().setText("last_words", "[]");
  auto group = engine::newGroup();
  EXPECT_THROW(boards::generateWords(board.ctx, *group), boards::BoardGenerationError);
  EXPECT_EQ(group->numChildren(), 0u);
  EXPECT_EQ(board.settings().getText("last_words"), "[]");
  EXPECT_EQ(board.settings().rowCount("prev_words"), 0);
}

// Categories above `everyday` get the tier 2 or 3 (alternately); the store's
// rows are written first, so this is the store being changed under the lookup.
void setTiers(BoardContext& board, int everyday) {
  app::sqlite::exec(
      board.words(),
      ("UPDATE categories SET tier = 2 + id % 2 WHERE id > " + std::to_string(everyday)).c_str());
}

std::vector<BoardEntry> boardUpToTier(BoardContext& board, int tier) {
  auto group = engine::newGroup();
  return boards::generateWords(board.ctx, *group, tier);
}

TEST(BoardTiers, TheCampaignEasesInByLevel) {
  const std::pair<int, int> levelTier[] = {{1, 1},  {15, 1}, {16, 2}, {30, 2},
                                           {31, 3}, {45, 3}, {99, 3}};
  for (const auto& [level, tier] : levelTier)
    EXPECT_EQ(boards::highestTierForLevel(level), tier) << "level " << level;
}

TEST(BoardTiers, ABoardDrawsOnlyFromTheAllowedTiersAndKeepsTheHistoryThere) {
  // 45 everyday categories are enough for the history; 15 more of tiers 2, 3.
  struct Case {
    int tier;
    int64_t highestCategory;
  };
  for (const Case c : {Case{1, 45}, Case{2, 60}, Case{3, 60}}) {
    BoardContext board(WordRows::numbered(60, 2));
    setTiers(board, 45);
    std::set<int64_t> seen;
    std::set<int64_t> before, last;
    for (int i = 0; i < 12; ++i) {
      const auto drawn = drawnFor(boardUpToTier(board, c.tier));
      EXPECT_TRUE(intersection(drawn, last).empty()) << "tier " << c.tier << ", board " << i;
      EXPECT_TRUE(intersection(drawn, before).empty()) << "tier " << c.tier << ", board " << i;
      before = last;
      last = drawn;
      seen.insert(drawn.begin(), drawn.end());
    }
    expectWellFormed(storedLastBoard(board));
    EXPECT_LE(*seen.rbegin(), c.highestCategory) << "tier " << c.tier;
    // Tier 2 allows the even categories above 45 and never the odd ones.
    for (const int64_t category : seen) {
      if (c.tier == 2 && category > 45) {
        EXPECT_EQ(category % 2, 0) << category;
      }
    }
    if (c.tier > 1) {
      EXPECT_GT(*seen.rbegin(), 45) << "tier " << c.tier;
    }
  }
}

TEST(BoardTiers, TooFewEverydayCategoriesGiveWayToTheOthersAfterTheHistory) {
  // Ten everyday categories cannot fill a board; the rest of the list can.
  BoardContext board(WordRows::numbered(30, 2));
  setTiers(board, 10);
  const auto entries = boardUpToTier(board, 1);
  expectWellFormed(storedLastBoard(board));
  const auto drawn = drawnFor(entries);
  EXPECT_GT(*drawn.rbegin(), 10);
}

TEST(BoardShuffle, UnchosenCarriersStayInFrontInDrawingOrder) {
  auto group = engine::newGroup();
  std::vector<BoardEntry> entries;
  for (int i = 1; i <= 28; ++i) entries.push_back({"w" + std::to_string(i), {1}, 1, i});
  const auto carriers = boards::addCarriers(*group, entries, "Neucha");

  // Only 5, 9 and 12 are ever chosen; their last choices come 12, 5, 9.
  std::vector<int64_t> picks;
  for (int i = 0; i < 497; ++i) picks.push_back(std::array<int64_t, 3>{5, 9, 12}[i % 3]);
  picks.insert(picks.end(), {12, 5, 9});
  size_t next = 0;
  boards::shuffleBoard(*group, carriers, [&](int64_t lo, int64_t hi) {
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 28);
    return picks.at(next++);
  });
  EXPECT_EQ(next, 500u);

  std::vector<int> order;
  for (const auto& entry : boards::readCarriers(*group)) order.push_back(entry.index);
  std::vector<int> expected;
  for (int i = 1; i <= 28; ++i) {
    if (i != 5 && i != 9 && i != 12) expected.push_back(i);
  }
  expected.insert(expected.end(), {12, 5, 9});
  EXPECT_EQ(order, expected);
}

TEST(BoardJson, StoredBoardsReadBackWhateverTheMemberOrder) {
  const auto json = nlohmann::json::parse(R"([
    {"index": 2, "correct_cat": 7, "categories": [7, 3], "word": "b"},
    {"word": "no index", "categories": [7], "correct_cat": 7},
    {"word": "a", "categories": [7], "correct_cat": 7, "index": 1}
  ])");
  const std::vector<BoardEntry> expected{{"b", {7, 3}, 7, 2}, {"a", {7}, 7, 1}};
  EXPECT_EQ(boards::boardFromJson(json), expected);
  EXPECT_EQ(boards::boardFromJson(boards::boardToJson(expected)), expected);
}

// The store is hand-edited, so its rows need not be tidy: a word id may stand
// twice, a link may be listed twice, a link may name no word.
TEST(BoardWordLookup, UntidyRowsGiveEachWordOnceWithItsLeastText) {
  WordRows rows;
  rows.categories.push_back({1, "Кат", "Cat"});
  rows.words = {{10, "б", "b"}, {10, "а", std::nullopt}, {10, "", "a"}, {11, std::nullopt, "c"}};
  rows.links = {{11, 1}, {10, 1}, {10, 1}, {99, 1}, {10, 0}};
  BoardContext board(rows);
  auto& lookup = boards::wordLookup(board.ctx);

  struct Case {
    const char* lang;
    std::vector<std::pair<int64_t, std::string>> usable;
  };
  const Case cases[] = {{"ru", {{10, "а"}}}, {"en", {{10, "a"}, {11, "c"}}}};
  for (const auto& c : cases) {
    std::vector<std::pair<int64_t, std::string>> usable;
    for (const auto& word : lookup.usableWords(1, c.lang)) usable.emplace_back(word.id, word.text);
    EXPECT_EQ(usable, c.usable) << c.lang;
  }
  EXPECT_TRUE(lookup.usableWords(0, "en").empty());
  EXPECT_EQ(lookup.categoriesOf(10), (std::vector<int64_t>{1, 1, 0}));
  // Every link to a category counts for its chance, also one naming no word.
  EXPECT_EQ(lookup.linkCount(), 4);
}

TEST(BoardWordLookup, AWriteToTheStoreIsSeenByTheNextBoard) {
  BoardContext board(WordRows::numbered(2, 2));
  EXPECT_EQ(boards::wordLookup(board.ctx).usableWords(2, "en").size(), 2u);
  app::sqlite::exec(board.words(),
                    "INSERT INTO words (id, word_ru, word_en) VALUES (500, 'н', 'new');"
                    "INSERT INTO word_links (id, word, category) VALUES (500, 500, 2)");
  auto& lookup = boards::wordLookup(board.ctx);
  EXPECT_EQ(lookup.usableWords(2, "en").size(), 3u);
  EXPECT_EQ(lookup.categoriesOf(500), std::vector<int64_t>{2});
}

TEST(CategoryNames, NamesComeInThePlayersLanguageAndNullNamesAreLeftOut) {
  WordRows rows = WordRows::numbered(2, 2);
  rows.categories.push_back({7, std::nullopt, "Seven"});
  rows.categories.push_back({8, "Восемь", ""});
  struct Case {
    const char* lang;
    std::map<int64_t, std::string> names;
  };
  const Case cases[] = {
      {"en", {{1, "Cat 1"}, {2, "Cat 2"}, {7, "Seven"}, {8, ""}}},
      {"ru", {{1, "Кат 1"}, {2, "Кат 2"}, {8, "Восемь"}}},
  };
  for (const auto& c : cases) {
    BoardContext board(rows, c.lang);
    EXPECT_EQ(boards::categoryNames(board.ctx), c.names) << c.lang;
  }
}

}  // namespace
