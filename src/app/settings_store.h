// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings store: the table `settings`(id, var, text, int, hash) of
// savedata.db in the documents directory. One row per key is a convention the
// writers keep, not a constraint; readers take the last matching row.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/sqlite_util.h"

namespace app {

// The save cannot be opened or created. what() is the text of the alert the
// player sees, "The saved game cannot be opened or created: <path>"; detail()
// says why, for the console.
class SettingsStoreError : public std::runtime_error {
 public:
  SettingsStoreError(const std::filesystem::path& file, std::string detail);
  const std::filesystem::path& path() const { return path_; }
  const std::string& detail() const { return detail_; }

 private:
  std::filesystem::path path_;
  std::string detail_;
};

// What the `int` column holds: a number, or a text that is not a number (a
// country code, a push token), which the column's integer affinity keeps as text.
class SettingValue {
 public:
  SettingValue() : value_(int64_t{0}) {}
  SettingValue(int64_t number) : value_(number) {}
  SettingValue(int number) : value_(int64_t{number}) {}
  SettingValue(std::string text) : value_(std::move(text)) {}
  SettingValue(const char* text) : value_(std::string(text)) {}

  bool isNumber() const { return std::holds_alternative<int64_t>(value_); }
  bool isText() const { return !isNumber(); }
  // A text that is not wholly a decimal integer gives 0.
  int64_t asNumber() const;
  // A number in decimal.
  std::string asText() const;

  friend bool operator==(const SettingValue& a, const SettingValue& b) = default;
  friend bool operator==(const SettingValue& a, int64_t b) { return a == SettingValue(b); }
  friend bool operator==(const SettingValue& a, int b) { return a == SettingValue(b); }
  friend bool operator==(const SettingValue& a, std::string_view b) {
    return a.isText() && std::get<std::string>(a.value_) == b;
  }
  friend bool operator==(const SettingValue& a, const std::string& b) {
    return a == std::string_view(b);
  }
  friend bool operator==(const SettingValue& a, const char* b) { return a == std::string_view(b); }

 private:
  std::variant<int64_t, std::string> value_;
};

std::ostream& operator<<(std::ostream& out, const SettingValue& value);

// `int` and `hash` of one row, as written together for the checked keys.
struct HashedSetting {
  SettingValue value;
  std::optional<std::string> hash;
};

// A change of one hashed row worked out from the row the file holds at the
// moment of writing (nothing when the key has no row); nothing back leaves the
// row as it is. Kept and run again when a write waits, so it must own what it
// reads.
using HashedChange =
    std::function<std::optional<HashedSetting>(const std::optional<HashedSetting>& stored)>;

// Writes never fail the game. A write the file does not take (a full disk,
// an I/O error, the other copy of the game holding the file past the busy
// timeout) is kept here and made again, together with anything newer, at the
// next write; until then readers see it as written. A failed write leaves
// what the file held as it was.
class SettingsStore {
 public:
  // Opens (creating when missing) savedata.db in `documentsDir` and makes sure
  // the table exists. A file that is not a database, is damaged, or whose
  // table cannot hold and give back the store's rows (a column missing, a
  // view, a constraint or trigger that refuses them), is renamed to
  // "savedata.db.broken-<nowEpochSeconds>", its -wal and -shm files beside it
  // under the same new name, and replaced by a fresh one; setAside() then
  // names the kept copy. Throws SettingsStoreError when no save can be opened
  // or created there (the folder is missing or read-only, savedata.db is no
  // plain file, the disk is full before the table exists).
  static SettingsStore open(const std::filesystem::path& documentsDir, int64_t nowEpochSeconds);

  // Where a damaged file was moved in open(), if that happened.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // Where open() copied the file and its write-ahead log when the log held
  // frames that do not check (SQLite then opens what it can read of it): the
  // last moves before a crash, kept as they were.
  const std::optional<std::filesystem::path>& damagedLogKept() const { return logKept_; }

  // The raw handle for code that works on the table directly (bound parameters only).
  sqlite3* db_storage() const { return db_.get(); }

  // The start-up defaults, in order, each only when its key has no row:
  // nosound 0, nomusic 0, current_level 0, played_games 0, current_style 1, button_style 1.
  void insertDefaultRows();

  // `int` of the last row of `name`; 0 when there is none or it is NULL.
  SettingValue getSetting(std::string_view name) const;
  // Sets `int` of every row of `name`, or inserts one row when there is none.
  // Never touches `text` or `hash`.
  void setSetting(std::string_view name, const SettingValue& value);

  // Adds 1 to `int` of `name` (a NULL counts as 0); inserts 1 when there is no row.
  void incrementSetting(std::string_view name);

  // `int` and `hash` of the last row of `name`, nothing when there is no row.
  std::optional<HashedSetting> getHashed(std::string_view name) const;
  // Writes `int` and `hash` of every row of `name` in one update (inserts when none).
  void setHashed(std::string_view name, int64_t value, std::string_view hash);

  // Writes what `change` makes of the last row of `name`, read and written in
  // one transaction under the write lock: what another copy of the game stored
  // meanwhile is what the change works from, so a best or a progress kept this
  // way never goes back. Readers see the change applied to the stored row.
  void updateHashed(std::string_view name, HashedChange change);

  // `text` of the last row of `name` (the board history keys); nothing when
  // there is no row or it is NULL.
  std::optional<std::string> getText(std::string_view name) const;
  // Sets `text` of every row of `name`, or inserts one row (with NULL `int`).
  void setText(std::string_view name, std::string_view text);

  // In one transaction, replaces every row of each key by one row holding
  // its text (and NULL `int` and `hash`).
  void replaceTexts(std::initializer_list<std::pair<std::string_view, std::string_view>> rows);

  // A statement on this store's connection, prepared on its first use and
  // kept with the store (preparing costs more than running it), for readers
  // that go to the table directly. The caller resets it after use.
  sqlite::Statement& prepared(const std::string& sql) const;

  // How many rows `name` has; the convention is one.
  int rowCount(std::string_view name) const;

  // The text a write not yet taken by the file holds for `name`, if one does;
  // for readers that go to the table directly.
  std::optional<std::string> unwrittenText(std::string_view name) const;
  // True when every write so far is in the file.
  bool allWritten() const { return pending_.empty(); }
  // Tries the waiting writes again (a retry timer, the way out of the game);
  // true when everything is in the file.
  bool retryWrites();
  // The keys whose writes are waiting, and why the last attempt failed.
  std::vector<std::string> waitingKeys() const;
  const std::string& whyWaiting() const { return whyWaiting_; }
  // True when the last attempt failed because the disk is full.
  bool waitingForSpace() const { return waitCode_ == SQLITE_FULL; }
  // Told each time a write starts to wait after the file had taken them all.
  void onWaiting(std::function<void()> listener) { onWaiting_ = std::move(listener); }

 private:
  // The columns one key's writes still have to set.
  struct PendingWrite {
    std::optional<SettingValue> value;  // `int`
    int64_t added = 0;                  // to add to the stored `int` when `value` is unknown
    std::optional<std::string> hash, text;
    bool replaceRows = false;  // the key's rows go, one row with these columns takes their place
    std::vector<HashedChange> changes;  // after the columns above, in order
    bool setsColumns() const { return value || added != 0 || hash || text || replaceRows; }
  };

  SettingsStore(sqlite::Connection db, std::optional<std::filesystem::path> setAside)
      : db_(std::move(db)), setAside_(std::move(setAside)) {}

  sqlite3* db() const { return db_.get(); }
  const PendingWrite* pendingFor(std::string_view name) const;
  void write(std::string_view name, const PendingWrite& change);
  void flush();

  sqlite::Connection db_;
  std::optional<std::filesystem::path> setAside_;
  std::optional<std::filesystem::path> logKept_;
  std::map<std::string, PendingWrite, std::less<>> pending_;
  bool failing_ = false;  // the last attempt to write failed
  std::string whyWaiting_;
  int waitCode_ = SQLITE_OK;
  std::function<void()> onWaiting_;
  // After the connection, so the statements go first.
  mutable std::map<std::string, std::unique_ptr<sqlite::Statement>, std::less<>> prepared_;
};

}  // namespace app
