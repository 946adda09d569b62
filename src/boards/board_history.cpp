// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/board_history.h"

#include <nlohmann/json.hpp>

#include "app/sqlite_util.h"

namespace boards {

std::set<int64_t> drawnCategories(std::string_view boardText) {
  std::set<int64_t> categories;
  const auto board = nlohmann::json::parse(boardText, nullptr, /*allow_exceptions=*/false);
  if (!board.is_array()) return categories;
  for (const auto& entry : board) {
    if (!entry.is_object()) continue;
    const auto found = entry.find("correct_cat");
    if (found != entry.end() && found->is_number_integer()) {
      categories.insert(found->get<int64_t>());
    }
  }
  return categories;
}

namespace {

// Both keys in one statement; as everywhere in the store, a key's last row counts.
constexpr const char* kHistoryRead =
    "SELECT var, text FROM settings WHERE var = ?1 OR var = ?2 ORDER BY id";
constexpr const char* kOlderKey = "prev_words";
constexpr const char* kLastKey = "last_words";

}  // namespace

BoardHistory readBoardHistory(const app::SettingsStore& settings) {
  auto& select = settings.prepared(kHistoryRead);
  select.reset();
  select.bind(1, kOlderKey).bind(2, kLastKey);
  std::string older, last;
  while (select.step()) {
    const bool isLast = select.columnText(0) == kLastKey;
    (isLast ? last : older) = select.columnType(1) == SQLITE_NULL ? "" : select.columnText(1);
  }
  select.reset();
  // A board whose history the file did not take yet still counts.
  if (auto unwritten = settings.unwrittenText(kOlderKey)) older = std::move(*unwritten);
  if (auto unwritten = settings.unwrittenText(kLastKey)) last = std::move(*unwritten);
  BoardHistory history;
  history.older = drawnCategories(older);
  history.lastText = std::move(last);
  history.last = drawnCategories(history.lastText);
  return history;
}

void advanceBoardHistory(app::SettingsStore& settings, std::string_view lastText,
                         std::string_view newBoardText) {
  settings.replaceTexts({{kOlderKey, lastText}, {kLastKey, newBoardText}});
}

// The board is drawn outside the write, so that the other copy of the game
// on the same file never waits for a drawing; the write itself is one
// transaction.
void advanceBoardHistory(app::SettingsStore& settings,
                         const std::function<std::string(const BoardHistory&)>& drawNext) {
  const BoardHistory history = readBoardHistory(settings);
  const std::string next = drawNext(history);
  advanceBoardHistory(settings, history.lastText, next);
}

}  // namespace boards
