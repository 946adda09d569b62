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

BoardHistory readBoardHistory(const app::SettingsStore& settings) {
  BoardHistory history;
  history.older = drawnCategories(settings.getText("prev_words").value_or(""));
  history.lastText = settings.getText("last_words").value_or("");
  history.last = drawnCategories(history.lastText);
  return history;
}

void advanceBoardHistory(app::SettingsStore& settings, std::string_view lastText,
                         std::string_view newBoardText) {
  sqlite3* db = settings.db_storage();
  // One commit instead of three: the settings file is on disk.
  app::sqlite::exec(db, "SAVEPOINT board_history");
  try {
    app::sqlite::Statement remove(db, "DELETE FROM settings WHERE var = ?1 OR var = ?2");
    remove.bind(1, "prev_words").bind(2, "last_words").run();
    app::sqlite::Statement insert(db, "INSERT INTO settings (var, text) VALUES (?1, ?2)");
    insert.bind(1, "prev_words").bind(2, lastText).run();
    insert.reset();
    insert.bind(1, "last_words").bind(2, newBoardText).run();
    app::sqlite::exec(db, "RELEASE board_history");
  } catch (...) {
    app::sqlite::exec(db, "ROLLBACK TO board_history; RELEASE board_history");
    throw;
  }
}

}  // namespace boards
