// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history of the last two boards in the settings store, which keeps
// consecutive boards from repeating a category across launches and modes:
// `last_words` holds the last board and `prev_words` the board before it,
// both as the JSON text of their entries, in the `text` column.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "app/settings_store.h"

namespace boards {

struct BoardHistory {
  std::set<int64_t> older;  // categories drawn for the board before the last
  std::set<int64_t> last;   // categories drawn for the last board
  std::string lastText;     // the last board's text as stored, "" when none
};

// The `correct_cat` of every entry of a stored board; none when the text is
// empty or not a JSON array.
std::set<int64_t> drawnCategories(std::string_view boardText);

BoardHistory readBoardHistory(const app::SettingsStore& settings);

// Replaces every `prev_words` and `last_words` row by one `prev_words` row
// holding `lastText` and one `last_words` row holding `newBoardText`, in one
// transaction; when the file cannot take it now, the store keeps it for its
// next write and the history reads as advanced meanwhile.
void advanceBoardHistory(app::SettingsStore& settings, std::string_view lastText,
                         std::string_view newBoardText);

// Reads the history, lets `drawNext` draw the next board from it (its JSON
// text is the result) and stores the advanced history. When `drawNext`
// throws, the history stays as it was.
void advanceBoardHistory(app::SettingsStore& settings,
                         const std::function<std::string(const BoardHistory&)>& drawNext);

}  // namespace boards
