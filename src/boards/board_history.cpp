#include "boards/board_history.h"

#include <memory>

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

// The statements of the history, prepared once per settings connection (a
// prepared statement costs more than running it). Holding them keeps a closed
// connection allocated, so an address here always names its own connection.
class HistoryStatements {
 public:
  explicit HistoryStatements(sqlite3* db)
      : db_(db),
        // Both keys in one statement; as everywhere in the store, a key's last row counts.
        select(db, "SELECT var, text FROM settings WHERE var = ?1 OR var = ?2 ORDER BY id"),
        remove(db, "DELETE FROM settings WHERE var = ?1 OR var = ?2"),
        insert(db, "INSERT INTO settings (var, text) VALUES (?1, ?2)"),
        begin(db, "SAVEPOINT board_history"),
        commit(db, "RELEASE board_history"),
        rollback(db, "ROLLBACK TO board_history") {}

  static HistoryStatements& of(sqlite3* db) {
    static std::unique_ptr<HistoryStatements> cached;
    if (!cached || cached->db_ != db) {
      cached.reset();
      cached = std::make_unique<HistoryStatements>(db);
    }
    return *cached;
  }

  static void run(app::sqlite::Statement& statement) {
    statement.run();
    statement.reset();
  }

 private:
  sqlite3* db_;

 public:
  app::sqlite::Statement select, remove, insert, begin, commit, rollback;
};

}  // namespace

BoardHistory readBoardHistory(const app::SettingsStore& settings) {
  auto& select = HistoryStatements::of(settings.db_storage()).select;
  select.bind(1, "prev_words").bind(2, "last_words");
  std::string older, last;
  while (select.step()) {
    const bool isLast = select.columnText(0) == "last_words";
    (isLast ? last : older) = select.columnType(1) == SQLITE_NULL ? "" : select.columnText(1);
  }
  select.reset();
  BoardHistory history;
  history.older = drawnCategories(older);
  history.lastText = std::move(last);
  history.last = drawnCategories(history.lastText);
  return history;
}

namespace {

// Runs `work` inside a savepoint of the settings file: one commit at the end
// instead of one per statement (the file is on disk), nothing kept on error.
void inOneTransaction(sqlite3* db, const std::function<void()>& work) {
  auto& statements = HistoryStatements::of(db);
  HistoryStatements::run(statements.begin);
  try {
    work();
    HistoryStatements::run(statements.commit);
  } catch (...) {
    HistoryStatements::run(statements.rollback);
    HistoryStatements::run(statements.commit);
    throw;
  }
}

void replaceHistory(sqlite3* db, std::string_view lastText, std::string_view newBoardText) {
  auto& statements = HistoryStatements::of(db);
  statements.remove.bind(1, "prev_words").bind(2, "last_words");
  HistoryStatements::run(statements.remove);
  statements.insert.bind(1, "prev_words").bind(2, lastText);
  HistoryStatements::run(statements.insert);
  statements.insert.bind(1, "last_words").bind(2, newBoardText);
  HistoryStatements::run(statements.insert);
}

}  // namespace

void advanceBoardHistory(app::SettingsStore& settings, std::string_view lastText,
                         std::string_view newBoardText) {
  inOneTransaction(settings.db_storage(),
                   [&] { replaceHistory(settings.db_storage(), lastText, newBoardText); });
}

void advanceBoardHistory(app::SettingsStore& settings,
                         const std::function<std::string(const BoardHistory&)>& drawNext) {
  inOneTransaction(settings.db_storage(), [&] {
    const BoardHistory history = readBoardHistory(settings);
    replaceHistory(settings.db_storage(), history.lastText, drawNext(history));
  });
}

}  // namespace boards
