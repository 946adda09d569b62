// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <set>
#include <system_error>

#include "app/write_ahead_log.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/system_text.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// "savedata.db" + "-wal": the name grows as a path, never through a plain
// string (a plain string is not UTF-8 to a Windows path).
fs::path suffixed(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

}  // namespace

// The whole text must parse: "42" gives 42, while "42x", "+5", an empty text and a number beyond
// 64 bits give 0.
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

// The quotes tell the text "5" from the number 5.
std::ostream& operator<<(std::ostream& out, const SettingValue& value) {
  if (value.isNumber()) return out << value.asNumber();
  return out << '"' << value.asText() << '"';
}

SettingsStoreError::SettingsStoreError(const fs::path& file, std::string detail)
    : std::runtime_error("The saved game cannot be opened or created: " +
                         engine::utf8FromPath(file)),
      path_(file),
      detail_(std::move(detail)) {}

namespace {

constexpr const char* kFileName = "savedata.db";
// The files SQLite keeps beside a database; they belong to it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// AUTOINCREMENT ids only grow, so ORDER BY id is the order of insertion and the last row read is
// the newest.
void createTable(sqlite3* db) {
  sqlite::exec(db,
               "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "var TEXT, text TEXT, \"int\" INTEGER, hash TEXT)");
}

// Only a folder holding a plain file (or none yet) can keep the save; a
// device, a folder or a link to either is left as it is.
void refuseWhatIsNoSave(const fs::path& documentsDir, const fs::path& file) {
  std::error_code ec;
  if (!fs::is_directory(documentsDir, ec)) {
    throw SettingsStoreError(file, engine::utf8FromPath(documentsDir) + " is not a folder");
  }
  const auto status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw SettingsStoreError(file, "it is not a plain file");
  }
}

sqlite::Connection openFile(const fs::path& file) {
  try {
    return sqlite::open(engine::utf8FromPath(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  } catch (const sqlite::Error& e) {
    throw SettingsStoreError(file, e.what());
  }
}

// What SQLite needs of a file before it reads any page: the magic text and
// a usable page size. An empty file is a new database, unless a write-ahead
// log lies beside it: SQLite would delete that log on opening.
bool looksLikeADatabase(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return true;  // no file yet
  if (size == 0) return fs::file_size(suffixed(file, "-wal"), ec) == 0 || ec;
  unsigned char header[100] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  const unsigned pageSize = header[16] << 8 | header[17];
  if (pageSize == 1) return true;  // 65536
  return pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
}

// A sound database yields the single row "ok" and a damaged one yields rows describing its
// problems, so the first row is enough.
bool passesQuickCheck(sqlite3* db) {
  sqlite::Statement check(db, "PRAGMA quick_check");
  return check.step() && check.columnText(0) == "ok";
}

// The table's columns; none when there is no table yet.
std::set<std::string> columnsOf(sqlite3* db) {
  sqlite::Statement info(db, "PRAGMA table_info(settings)");
  std::set<std::string> columns;
  while (info.step()) columns.insert(info.columnText(1));
  return columns;
}

bool hasAllColumns(const std::set<std::string>& columns) {
  for (const char* name : {"id", "var", "text", "int", "hash"}) {
    if (!columns.contains(name)) return false;
  }
  return true;
}

// Writes rows the way the store does and reads them back, in a transaction
// that is rolled back: a view, a WITHOUT ROWID table, a NOT NULL column or a
// trigger that refuses or swallows writes all fail here.
bool takesTheStoresRows(sqlite3* db) {
  constexpr const char* kProbe = "settings probe";
  bool served = false;
  try {
    sqlite::exec(db, "BEGIN IMMEDIATE");
    // One row gets only a number and the other only a text, so a column that demands a value and
    // has no default fails at least one insert.
    sqlite::Statement(db, "INSERT INTO settings (var, \"int\") VALUES (?1, ?2)")
        .bind(1, kProbe)
        .bind(2, int64_t{1})
        .run();
    sqlite::Statement(db, "INSERT INTO settings (var, text) VALUES (?1, ?2)")
        .bind(1, kProbe)
        .bind(2, "text")
        .run();
    // One UPDATE has to reach both rows, as writeRow's must for a key that has several.
    sqlite::Statement(db, "UPDATE settings SET \"int\" = ?1, hash = ?2, text = ?3 WHERE var = ?4")
        .bind(1, int64_t{7})
        .bind(2, "hash")
        .bind(3, "seven")
        .bind(4, kProbe)
        .run();
    sqlite::Statement read(db,
                           "SELECT \"int\", hash, text FROM settings WHERE var = ?1 ORDER BY id");
    read.bind(1, kProbe);
    int rows = 0;
    bool same = true;
    while (read.step()) {
      ++rows;
      same = same && read.columnInt(0) == 7 && read.columnText(1) == "hash" &&
             read.columnText(2) == "seven";
    }
    sqlite::Statement(db, "DELETE FROM settings WHERE var = ?1").bind(1, kProbe).run();
    // sqlite3_changes now counts the rows of the DELETE, so a trigger that quietly keeps one shows
    // up as fewer than 2.
    served = same && rows == 2 && sqlite3_changes(db) == 2;
  } catch (const sqlite::Error& e) {
    // BEGIN itself may be what failed; ROLLBACK then has nothing to end, and its error is ignored.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The code decides the file's fate: true keeps it, false makes open() set it aside, and the
    // rethrown error becomes a SettingsStoreError in isUsable.
    switch (e.code()) {
      case SQLITE_BUSY:  // the other copy of the game is writing: it serves that one
      case SQLITE_FULL:
      case SQLITE_IOERR:
      case SQLITE_NOMEM:
        return true;  // the disk or the machine, not the table; writes wait for it
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        throw;  // nothing can be written here at all
      default:
        return false;
    }
  }
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return served;
}

// False when the file is damaged or its table cannot serve the store.
bool isUsable(sqlite3* db, const fs::path& file) {
  try {
    // SQLite falls back to read-only access when it may not write the file, so a successful open
    // proves nothing. Throwing, rather than returning false, keeps a sound file from being moved
    // aside.
    if (sqlite3_db_readonly(db, "main") == 1) throw SettingsStoreError(file, "it is read-only");
    if (!passesQuickCheck(db)) return false;
    const auto columns = columnsOf(db);
    if (columns.empty()) return true;  // no table yet: it is created
    return hasAllColumns(columns) && takesTheStoresRows(db);
  } catch (const sqlite::Error& e) {
    // These two codes speak of the file's contents. Other errors do not show damage, so they are
    // reported and the file stays where it is.
    if (e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT) return false;
    throw SettingsStoreError(file, e.what());
  }
}

fs::path freeAsideName(const fs::path& file, int64_t now) {
  const fs::path base = suffixed(file, ".broken-" + std::to_string(now));
  fs::path candidate = base;
  for (int n = 1; fs::exists(candidate); ++n) candidate = suffixed(base, "-" + std::to_string(n));
  return candidate;
}

void moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    throw SettingsStoreError(from, "the damaged file cannot be moved to " +
                                       engine::utf8FromPath(to) + ": " + ec.message());
  }
}

// Keeps the damaged file (never deletes it) under a name of its own, with
// the log and index SQLite keeps beside it under the same name, so that the
// kept copy opens as it was.
fs::path setAsideFile(const fs::path& file, int64_t now) {
  const fs::path aside = freeAsideName(file, now);
  moveFile(file, aside);
  for (const char* suffix : kCompanions) {
    const fs::path companion = suffixed(file, suffix);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(companion, ec))) {
      moveFile(companion, suffixed(aside, suffix));
    }
  }
  return aside;
}

// Copies the file and its log under a name of their own, leaving both in
// place for SQLite; nothing when the copy cannot be made (a full disk).
std::optional<fs::path> copyAsideWithLog(const fs::path& file, int64_t now) {
  const fs::path aside = freeAsideName(file, now);
  std::error_code ec;
  fs::copy_file(file, aside, ec);
  if (!ec) fs::copy_file(suffixed(file, "-wal"), suffixed(aside, "-wal"), ec);
  if (!ec) return aside;
  engine::log::warning("savedata.db: its damaged log cannot be kept (%s)", ec.message().c_str());
  return std::nullopt;
}

// While a file is only being looked at, closing it must leave its log as it
// is: a damaged file is kept with everything that belongs to it.
void keepLogOnClose(sqlite3* db, bool keep) {
  // By default the last connection to close copies the log into the database and deletes it; this
  // switch stops that.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep ? 1 : 0, nullptr);
}

// A known value wins, then the amount to add, then NULL. In an inserted row the amount is the
// value itself, since a missing row counts as 0.
void bindValue(sqlite::Statement& statement, int index, const std::optional<SettingValue>& value,
               int64_t added) {
  if (value && value->isNumber()) {
    statement.bind(index, value->asNumber());
  } else if (value) {
    statement.bind(index, value->asText());
  } else if (added != 0) {
    statement.bind(index, added);
  } else {
    statement.bindNull(index);
  }
}

void bindText(sqlite::Statement& statement, int index, const std::optional<std::string>& text) {
  if (text) {
    statement.bind(index, *text);
  } else {
    statement.bindNull(index);
  }
}

SettingValue readValue(const sqlite::Statement& statement, int column) {
  // SQLite types each stored value, not the column, so the type is asked row by row.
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

int changes(sqlite3* db) {
  return sqlite3_changes(db);
}

}  // namespace

SettingsStore SettingsStore::open(const fs::path& documentsDir, int64_t nowEpochSeconds) {
  const fs::path file = documentsDir / kFileName;
  refuseWhatIsNoSave(documentsDir, file);
  // Before anything opens it: SQLite would drop what does not check in silence.
  std::optional<fs::path> logKept;
  if (isDamagedLog(suffixed(file, "-wal"))) logKept = copyAsideWithLog(file, nowEpochSeconds);
  std::optional<fs::path> aside;
  // Moved with its companions before SQLite ever opens it.
  if (!looksLikeADatabase(file)) aside = setAsideFile(file, nowEpochSeconds);
  sqlite::Connection db = openFile(file);
  keepLogOnClose(db.get(), true);
  if (!aside && !isUsable(db.get(), file)) {
    db.reset();
    aside = setAsideFile(file, nowEpochSeconds);
    db = openFile(file);
  }
  keepLogOnClose(db.get(), false);
  try {
    createTable(db.get());
  } catch (const sqlite::Error& e) {
    throw SettingsStoreError(file, e.what());
  }
  sqlite::useWriteAheadLog(db.get());
  SettingsStore store(std::move(db), std::move(aside));
  store.logKept_ = std::move(logKept);
  return store;
}

void SettingsStore::insertDefaultRows() {
  static constexpr std::pair<const char*, int> kDefaults[] = {
      {"nosound", 0},      {"nomusic", 0},       {"current_level", 0},
      {"played_games", 0}, {"current_style", 1}, {"button_style", 1},
  };
  for (const auto& [name, value] : kDefaults) {
    // rowCount also counts a waiting write as a row, so a default does not replace a value that
    // has yet to reach the file.
    if (rowCount(name) == 0) setSetting(name, value);
  }
}

// The result points into pending_, which a successful flush clears, so it must not be kept across
// a write.
const SettingsStore::PendingWrite* SettingsStore::pendingFor(std::string_view name) const {
  const auto found = pending_.find(name);
  return found == pending_.end() ? nullptr : &found->second;
}

SettingValue SettingsStore::getSetting(std::string_view name) const {
  const PendingWrite* pending = pendingFor(name);
  if (pending && !pending->changes.empty()) {
    const auto seen = getHashed(name);
    return seen ? seen->value : SettingValue(0);
  }
  if (pending && pending->value) return *pending->value;
  SettingValue value;
  if (!pending || !pending->replaceRows) {
    sqlite::Statement select(db(), "SELECT \"int\" FROM settings WHERE var = ?1 ORDER BY id");
    select.bind(1, name);
    while (select.step()) value = readValue(select, 0);
  }
  if (pending && pending->added != 0) {
    return SettingValue(engine::saturatingAdd(value.asNumber(), pending->added));
  }
  return value;
}

void SettingsStore::setSetting(std::string_view name, const SettingValue& value) {
  PendingWrite change;
  change.value = value;
  write(name, change);
}

// Passed on as an amount to add, not as a value, so the stored number need not be read first and
// increments that fail to be written add up.
void SettingsStore::incrementSetting(std::string_view name) {
  PendingWrite change;
  change.added = 1;
  write(name, change);
}

std::optional<HashedSetting> SettingsStore::getHashed(std::string_view name) const {
  const PendingWrite* pending = pendingFor(name);
  std::optional<HashedSetting> last;
  if (!pending || !pending->replaceRows) {
    sqlite::Statement select(db(), "SELECT \"int\", hash FROM settings WHERE var = ?1 ORDER BY id");
    select.bind(1, name);
    while (select.step()) {
      last = HashedSetting{readValue(select, 0), std::nullopt};
      if (select.columnType(1) != SQLITE_NULL) last->hash = select.columnText(1);
    }
  }
  if (!pending) return last;
  std::optional<HashedSetting> seen = last;
  if (pending->setsColumns()) {
    seen = last.value_or(HashedSetting{});
    if (pending->replaceRows) seen->hash = pending->hash;
    if (pending->value) {
      seen->value = *pending->value;
    } else if (pending->added != 0) {
      seen->value = SettingValue(engine::saturatingAdd(seen->value.asNumber(), pending->added));
    }
    if (pending->hash) seen->hash = pending->hash;
  }
  for (const auto& change : pending->changes) {
    if (auto changed = change(seen)) seen = std::move(changed);
  }
  return seen;
}

// Number and hash travel in one change, so a failed write cannot leave the new number beside the
// old hash.
void SettingsStore::setHashed(std::string_view name, int64_t value, std::string_view hash) {
  PendingWrite change;
  change.value = value;
  change.hash = std::string(hash);
  write(name, change);
}

void SettingsStore::updateHashed(std::string_view name, HashedChange change) {
  PendingWrite write;
  write.changes.push_back(std::move(change));
  this->write(name, write);
}

std::optional<std::string> SettingsStore::getText(std::string_view name) const {
  const PendingWrite* pending = pendingFor(name);
  if (pending && (pending->text || pending->replaceRows)) return pending->text;
  sqlite::Statement select(db(), "SELECT text FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, name);
  std::optional<std::string> last;
  while (select.step()) {
    // The last row decides even when its text is NULL; the text of an earlier row does not show
    // through.
    last = select.columnType(0) == SQLITE_NULL ? std::nullopt : std::optional(select.columnText(0));
  }
  return last;
}

std::optional<std::string> SettingsStore::unwrittenText(std::string_view name) const {
  const PendingWrite* pending = pendingFor(name);
  if (!pending) return std::nullopt;
  return pending->text;
}

void SettingsStore::setText(std::string_view name, std::string_view text) {
  PendingWrite change;
  change.text = std::string(text);
  write(name, change);
}

void SettingsStore::replaceTexts(
    std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
  for (const auto& [name, text] : rows) {
    PendingWrite& pending = pending_[std::string(name)];
    // Older waiting writes to the key are dropped, since the rows they were meant for are to be
    // deleted. A key listed twice ends up with its last text.
    pending = PendingWrite{};
    pending.text = std::string(text);
    pending.replaceRows = true;
  }
  // Flushed once after the loop, so the keys change together or not at all.
  flush();
}

sqlite::Statement& SettingsStore::prepared(const std::string& sql) const {
  auto& statement = prepared_[sql];
  if (!statement) statement = std::make_unique<sqlite::Statement>(db(), sql);
  return *statement;
}

int SettingsStore::rowCount(std::string_view name) const {
  sqlite::Statement count(db(), "SELECT COUNT(*) FROM settings WHERE var = ?1");
  count.bind(1, name);
  // COUNT(*) yields one row even when nothing matches, so the result of step() is not needed.
  count.step();
  const int stored = static_cast<int>(count.columnInt(0));
  count.reset();
  const PendingWrite* pending = pendingFor(name);
  if (!pending) return stored;
  // A replacement leaves exactly one row; another waiting write updates the rows there are or
  // inserts the first.
  return pending->replaceRows ? 1 : std::max(stored, 1);
}

void SettingsStore::write(std::string_view name, const PendingWrite& change) {
  PendingWrite& pending = pending_.try_emplace(std::string(name)).first->second;
  // A value set outright comes after every change still waiting: they go.
  if (change.value || change.hash) pending.changes.clear();
  for (const auto& later : change.changes) pending.changes.push_back(later);
  if (change.value) {
    pending.value = change.value;
    pending.added = 0;
  }
  if (change.added != 0) {
    if (pending.value) {
      pending.value.emplace(engine::saturatingAdd(pending.value->asNumber(), change.added));
    } else {
      pending.added = engine::saturatingAdd(pending.added, change.added);
    }
  }
  if (change.hash) pending.hash = change.hash;
  if (change.text) pending.text = change.text;
  flush();
}

namespace {

// One key's columns, as the writers of the store set them: every row of the
// key updated, or one row inserted when it has none.
void writeRow(sqlite3* db, const std::string& name, bool replaceRows,
              const std::optional<SettingValue>& value, int64_t added,
              const std::optional<std::string>& hash, const std::optional<std::string>& text) {
  if (!replaceRows && !value && added == 0 && !hash && !text) return;
  if (!replaceRows) {
    std::string sql = "UPDATE settings SET ";
    std::string assignments;
    auto assign = [&assignments](const char* column) {
      assignments += (assignments.empty() ? "" : ", ") + std::string(column);
    };
    if (value) assign("\"int\" = ?2");
    if (!value && added != 0) assign("\"int\" = COALESCE(\"int\", 0) + ?2");
    if (hash) assign("hash = ?3");
    if (text) assign("text = ?4");
    if (assignments.empty()) return;
    sqlite::Statement update(db, sql + assignments + " WHERE var = ?1");
    update.bind(1, name);
    if (value || added != 0) bindValue(update, 2, value, added);
    if (hash) update.bind(3, *hash);
    if (text) update.bind(4, *text);
    update.run();
    if (changes(db) > 0) return;
  } else {
    sqlite::Statement(db, "DELETE FROM settings WHERE var = ?1").bind(1, name).run();
  }
  sqlite::Statement insert(
      db, "INSERT INTO settings (var, \"int\", hash, text) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, name);
  bindValue(insert, 2, value, added);
  bindText(insert, 3, hash);
  bindText(insert, 4, text);
  insert.run();
}

std::optional<HashedSetting> lastHashedRow(sqlite3* db, const std::string& name) {
  sqlite::Statement select(db, "SELECT \"int\", hash FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, name);
  std::optional<HashedSetting> last;
  while (select.step()) {
    last = HashedSetting{readValue(select, 0), std::nullopt};
    if (select.columnType(1) != SQLITE_NULL) last->hash = select.columnText(1);
  }
  return last;
}

// Inside the write transaction, so the row read is the row written over.
void applyChanges(sqlite3* db, const std::string& name, const std::vector<HashedChange>& changes) {
  if (changes.empty()) return;
  const std::optional<HashedSetting> stored = lastHashedRow(db, name);
  std::optional<HashedSetting> result = stored;
  bool changed = false;
  for (const auto& change : changes) {
    if (auto next = change(result)) {
      result = std::move(next);
      changed = true;
    }
  }
  if (!changed) return;
  writeRow(db, name, false, result->value, 0, result->hash, std::nullopt);
  if (!result->hash) {
    sqlite::Statement(db, "UPDATE settings SET hash = NULL WHERE var = ?1").bind(1, name).run();
  }
}

}  // namespace

void SettingsStore::flush() {
  try {
    sqlite::inWriteTransaction(db(), [this] {
      for (const auto& [name, w] : pending_) {
        writeRow(db(), name, w.replaceRows, w.value, w.added, w.hash, w.text);
        applyChanges(db(), name, w.changes);
      }
    });
  } catch (const sqlite::Error& e) {
    whyWaiting_ = e.what();
    waitCode_ = e.code();
    if (!failing_) {
      engine::log::warning("savedata.db: cannot write now (%s); the game goes on and tries again",
                           e.what());
      failing_ = true;
      if (onWaiting_) onWaiting_();
    }
    return;
  }
  pending_.clear();
  whyWaiting_.clear();
  waitCode_ = SQLITE_OK;
  if (failing_) engine::log::info("savedata.db: the writes that had waited are in");
  failing_ = false;
}

bool SettingsStore::retryWrites() {
  if (!pending_.empty()) flush();
  return allWritten();
}

std::vector<std::string> SettingsStore::waitingKeys() const {
  std::vector<std::string> keys;
  for (const auto& [name, write] : pending_) keys.push_back(name);
  return keys;
}

}  // namespace app
