#include "app/settings_store.h"

#include <charconv>
#include <ostream>
#include <set>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

int64_t SettingValue::asNumber() const {
  if (isNumber()) return std::get<int64_t>(value_);
  const std::string& text = std::get<std::string>(value_);
  int64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return number;
}

std::string SettingValue::asText() const {
  if (isNumber()) return std::to_string(std::get<int64_t>(value_));
  return std::get<std::string>(value_);
}

std::ostream& operator<<(std::ostream& out, const SettingValue& value) {
  if (value.isNumber()) return out << value.asNumber();
  return out << '"' << value.asText() << '"';
}

namespace {

constexpr const char* kFileName = "savedata.db";

void createTable(sqlite3* db) {
  sqlite::exec(db,
               "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "var TEXT, text TEXT, \"int\" INTEGER, hash TEXT)");
}

sqlite::Connection openFile(const fs::path& file) {
  try {
    return sqlite::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  } catch (const sqlite::Error& e) {
    throw SettingsStoreError("Cannot open the settings file " + file.string() + ": " + e.what());
  }
}

bool passesQuickCheck(sqlite3* db) {
  sqlite::Statement check(db, "PRAGMA quick_check");
  return check.step() && check.columnText(0) == "ok";
}

// False when the table exists but lacks one of its columns.
bool hasAllColumns(sqlite3* db) {
  sqlite::Statement info(db, "PRAGMA table_info(settings)");
  std::set<std::string> columns;
  while (info.step()) columns.insert(info.columnText(1));
  if (columns.empty()) return true;  // no table yet: it is created
  for (const char* name : {"id", "var", "text", "int", "hash"}) {
    if (!columns.contains(name)) return false;
  }
  return true;
}

bool isUsable(sqlite3* db, const fs::path& file) {
  try {
    return passesQuickCheck(db) && hasAllColumns(db);
  } catch (const sqlite::Error& e) {
    if (e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT) return false;
    throw SettingsStoreError("Cannot read the settings file " + file.string() + ": " + e.what());
  }
}

fs::path freeAsideName(const fs::path& file, int64_t now) {
  const std::string base = file.string() + ".broken-" + std::to_string(now);
  fs::path candidate = base;
  for (int n = 1; fs::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

void moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    throw SettingsStoreError("Cannot move the damaged settings file " + from.string() + " to " +
                             to.string() + ": " + ec.message());
  }
}

// Keeps the damaged file (never deletes it) under a name of its own.
fs::path setAsideFile(const fs::path& file, int64_t now) {
  const fs::path aside = freeAsideName(file, now);
  moveFile(file, aside);
  return aside;
}

void bindValue(sqlite::Statement& statement, int index, const SettingValue& value) {
  if (value.isNumber()) {
    statement.bind(index, value.asNumber());
  } else {
    statement.bind(index, value.asText());
  }
}

SettingValue readValue(const sqlite::Statement& statement, int column) {
  switch (statement.columnType(column)) {
    case SQLITE_NULL:
      return SettingValue(0);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return SettingValue(statement.columnInt(column));
    default:
      return SettingValue(statement.columnText(column));
  }
}

// Every write is its own small transaction (a counter, a board's history), so
// the write-ahead log keeps each one to a single append: committed writes
// survive the game being killed; only a power cut can lose the last ones.
void useWriteAheadLog(sqlite3* db) {
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
}

int changes(sqlite3* db) {
  return sqlite3_changes(db);
}

}  // namespace

SettingsStore SettingsStore::open(const fs::path& documentsDir, int64_t nowEpochSeconds) {
  const fs::path file = documentsDir / kFileName;
  sqlite::Connection db = openFile(file);
  std::optional<fs::path> aside;
  if (!isUsable(db.get(), file)) {
    db.reset();
    aside = setAsideFile(file, nowEpochSeconds);
    db = openFile(file);
  }
  createTable(db.get());
  useWriteAheadLog(db.get());
  return SettingsStore(std::move(db), std::move(aside));
}

void SettingsStore::insertDefaultRows() {
  static constexpr std::pair<const char*, int> kDefaults[] = {
      {"nosound", 0},      {"nomusic", 0},       {"current_level", 0},
      {"played_games", 0}, {"current_style", 1}, {"button_style", 1},
  };
  for (const auto& [name, value] : kDefaults) {
    if (rowCount(name) == 0) setSetting(name, value);
  }
}

SettingValue SettingsStore::getSetting(std::string_view name) const {
  sqlite::Statement select(db(), "SELECT \"int\" FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, name);
  SettingValue value;
  while (select.step()) value = readValue(select, 0);
  return value;
}

void SettingsStore::setSetting(std::string_view name, const SettingValue& value) {
  sqlite::Statement update(db(), "UPDATE settings SET \"int\" = ?1 WHERE var = ?2");
  bindValue(update, 1, value);
  update.bind(2, name).run();
  if (changes(db()) > 0) return;
  sqlite::Statement insert(db(), "INSERT INTO settings (var, \"int\") VALUES (?1, ?2)");
  insert.bind(1, name);
  bindValue(insert, 2, value);
  insert.run();
}

void SettingsStore::incrementSetting(std::string_view name) {
  sqlite::Statement update(db(),
                           "UPDATE settings SET \"int\" = COALESCE(\"int\", 0) + 1 WHERE var = ?1");
  update.bind(1, name).run();
  if (changes(db()) == 0) setSetting(name, 1);
}

std::optional<HashedSetting> SettingsStore::getHashed(std::string_view name) const {
  sqlite::Statement select(db(), "SELECT \"int\", hash FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, name);
  std::optional<HashedSetting> last;
  while (select.step()) {
    last = HashedSetting{readValue(select, 0), std::nullopt};
    if (select.columnType(1) != SQLITE_NULL) last->hash = select.columnText(1);
  }
  return last;
}

void SettingsStore::setHashed(std::string_view name, int64_t value, std::string_view hash) {
  sqlite::Statement update(db(), "UPDATE settings SET \"int\" = ?1, hash = ?2 WHERE var = ?3");
  update.bind(1, value).bind(2, hash).bind(3, name).run();
  if (changes(db()) > 0) return;
  sqlite::Statement insert(db(), "INSERT INTO settings (var, \"int\", hash) VALUES (?1, ?2, ?3)");
  insert.bind(1, name).bind(2, value).bind(3, hash).run();
}

std::optional<std::string> SettingsStore::getText(std::string_view name) const {
  sqlite::Statement select(db(), "SELECT text FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, name);
  std::optional<std::string> last;
  while (select.step()) {
    last = select.columnType(0) == SQLITE_NULL ? std::nullopt : std::optional(select.columnText(0));
  }
  return last;
}

void SettingsStore::setText(std::string_view name, std::string_view text) {
  sqlite::Statement update(db(), "UPDATE settings SET text = ?1 WHERE var = ?2");
  update.bind(1, text).bind(2, name).run();
  if (changes(db()) > 0) return;
  sqlite::Statement insert(db(), "INSERT INTO settings (var, text) VALUES (?1, ?2)");
  insert.bind(1, name).bind(2, text).run();
}

int SettingsStore::rowCount(std::string_view name) const {
  sqlite::Statement count(db(), "SELECT COUNT(*) FROM settings WHERE var = ?1");
  count.bind(1, name);
  count.step();
  return static_cast<int>(count.columnInt(0));
}

}  // namespace app
