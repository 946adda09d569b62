// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/sqlite_util.h"
#include "boards/support/failing_disk.h"
#include "support/temp_dir.h"

namespace {

using app::SettingsStore;
using app::SettingValue;

// Passed to open as the current time. It reappears in the name of a file set aside, which makes
// those names predictable.
constexpr int64_t kNow = 1700000000;

// One settings row with NULL kept apart from an empty text, so that a comparison notices when a
// write turns one into the other.
struct Row {
  std::string var;
  std::optional<std::string> text;
  std::string intColumn;  // as SQLite prints it; "NULL" for NULL
  std::optional<std::string> hash;
  bool operator==(const Row&) const = default;
};

// GoogleTest uses this to print rows when a comparison fails. NULL and the text "NULL" look alike
// here, though they do not compare equal.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.var << "|" << r.text.value_or("NULL") << "|" << r.intColumn << "|"
             << r.hash.value_or("NULL");
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Each call opens the same folder again, so a second store sees what the first one saved.
  SettingsStore open() { return SettingsStore::open(dir_.path(), kNow); }

  std::filesystem::path file() const { return dir_ / "savedata.db"; }

  // Every row in id order, read past the store's own accessors.
  static std::vector<Row> rows(const SettingsStore& store) {
    // quote shows the stored type as well as the value: the number 0 comes back as 0, the text RU
    // as 'RU' in quotes, and NULL as the word NULL. It never yields an SQL NULL itself, so column
    // 2 can be read without a check.
    app::sqlite::Statement select(
        store.db_storage(), "SELECT var, text, quote(\"int\"), hash FROM settings ORDER BY id");
    std::vector<Row> result;
    auto optionalText = [&](int column) -> std::optional<std::string> {
      if (select.columnType(column) == SQLITE_NULL) return std::nullopt;
      return select.columnText(column);
    };
    while (select.step()) {
      result.push_back(
          {select.columnText(0), optionalText(1), select.columnText(2), optionalText(3)});
    }
    return result;
  }

  // Adds a row even when the key already exists, which setSetting would not do, so tests can make
  // the duplicate rows of an old file. A null pointer for text or hash is stored as SQL NULL.
  static void insertRaw(const SettingsStore& store, const char* var, const char* text,
                        int64_t value, const char* hash) {
    app::sqlite::Statement insert(store.db_storage(),
                                  "INSERT INTO settings (var, text, \"int\", hash) "
                                  "VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, var).bind(3, value);
    text ? insert.bind(2, text) : insert.bindNull(2);
    hash ? insert.bind(4, hash) : insert.bindNull(4);
    insert.run();
  }

  brind_test::TempDir dir_;
};

// The defaults are requested three times, twice on one store and once after reopening, and must
// still give six rows in the same order. The first store goes out of scope before the file is
// opened again.
TEST_F(SettingsStoreTest, DefaultRowsAreInsertedOnceInOrder) {
  const std::vector<Row> expected = {
      {"nosound", {}, "0", {}},      {"nomusic", {}, "0", {}},       {"current_level", {}, "0", {}},
      {"played_games", {}, "0", {}}, {"current_style", {}, "1", {}}, {"button_style", {}, "1", {}},
  };
  {
    auto store = open();
    store.insertDefaultRows();
    EXPECT_EQ(rows(store), expected);
    store.insertDefaultRows();
    EXPECT_EQ(rows(store), expected);
  }
  auto reopened = open();
  reopened.insertDefaultRows();
  EXPECT_EQ(rows(reopened), expected);
  EXPECT_FALSE(reopened.setAside().has_value());
}

TEST_F(SettingsStoreTest, DefaultRowsKeepWhatThePlayerChose) {
  auto store = open();
  // The key is written before the defaults exist, so insertDefaultRows has to skip this one row
  // and still add the others.
  store.setSetting("nomusic", 1);
  store.insertDefaultRows();
  EXPECT_EQ(store.getSetting("nomusic"), 1);
  EXPECT_EQ(store.rowCount("nomusic"), 1);
  EXPECT_EQ(store.rowCount("button_style"), 1);
}

TEST_F(SettingsStoreTest, SetSettingInsertsOneRowThenUpdatesEveryRowOfTheKey) {
  auto store = open();
  store.setSetting("rated", 1);
  EXPECT_EQ(rows(store), (std::vector<Row>{{"rated", {}, "1", {}}}));
  store.setSetting("rated", 0);
  EXPECT_EQ(rows(store), (std::vector<Row>{{"rated", {}, "0", {}}}));

  // A key present twice (an old file): both rows change, text and hash stay.
  insertRaw(store, "rated", "history", 7, "abc");
  store.setSetting("rated", 3);
  EXPECT_EQ(rows(store),
            (std::vector<Row>{{"rated", {}, "3", {}}, {"rated", "history", "3", "abc"}}));
}

TEST_F(SettingsStoreTest, GetSettingReadsTheLastRowAndZeroForNothing) {
  auto store = open();
  EXPECT_EQ(store.getSetting("selected_country"), 0);
  store.setText("last_words", "[1,2]");  // history keys hold NULL in `int`
  EXPECT_EQ(store.getSetting("last_words"), 0);
  // Two rows for one key: the later one wins, so 57 is read and not 11.
  insertRaw(store, "user_id", nullptr, 11, nullptr);
  insertRaw(store, "user_id", nullptr, 57, nullptr);
  EXPECT_EQ(store.getSetting("user_id"), 57);
}

TEST_F(SettingsStoreTest, IntColumnGivesBackTextAsTextAndDigitsAsNumbers) {
  auto store = open();
  store.setSetting("selected_country", "RU");
  store.setSetting("pushID", "fcm:APA91b-token");
  store.setSetting("user_id", "42");  // integer affinity turns digits into a number
  EXPECT_EQ(store.getSetting("selected_country"), "RU");
  // A text that is no number converts to 0 instead of failing, so callers that expect a number get
  // the same answer as for a missing key.
  EXPECT_EQ(store.getSetting("selected_country").asNumber(), 0);
  EXPECT_EQ(store.getSetting("pushID"), "fcm:APA91b-token");
  EXPECT_EQ(store.getSetting("user_id"), 42);
}

// A text counts as a number only when the whole of it is one: "12abc" and " 5" give 0, not 12 and
// 5. A default value is the number 0 and reads as "0", while an empty text stays empty.
TEST(SettingValue, ConvertsBetweenNumberAndText) {
  struct Case {
    SettingValue value;
    int64_t number;
    std::string text;
  };
  const Case cases[] = {
      {SettingValue(12), 12, "12"},        {SettingValue(-3), -3, "-3"},
      {SettingValue("57"), 57, "57"},      {SettingValue("RU"), 0, "RU"},
      {SettingValue("12abc"), 0, "12abc"}, {SettingValue(""), 0, ""},
      {SettingValue(" 5"), 0, " 5"},       {SettingValue(), 0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.asNumber(), c.number) << c.value;
    EXPECT_EQ(c.value.asText(), c.text) << c.value;
  }
  EXPECT_FALSE(SettingValue("5") == 5);  // a text is not the number it spells
}

TEST_F(SettingsStoreTest, IncrementCountsFromZeroOrNull) {
  auto store = open();
  store.insertDefaultRows();
  store.incrementSetting("played_games");
  store.incrementSetting("played_games");
  EXPECT_EQ(store.getSetting("played_games"), 2);
  // A key without a row gets one holding 1. A row whose number is NULL, as setText leaves it, also
  // counts from zero, and no second row appears for a counter that already has one.
  store.incrementSetting("never_written");
  EXPECT_EQ(store.getSetting("never_written"), 1);
  store.setText("prev_words", "[]");
  store.incrementSetting("prev_words");
  EXPECT_EQ(store.getSetting("prev_words"), 1);
  EXPECT_EQ(store.rowCount("played_games"), 1);
}

TEST_F(SettingsStoreTest, HashedAndTextColumnsAreWrittenApartFromEachOther) {
  auto store = open();
  store.insertDefaultRows();
  EXPECT_EQ(store.getHashed("current_level")->hash, std::nullopt);
  store.setHashed("current_level", 4, "cafe");
  store.setText("current_level", "note");
  // setSetting changes the number alone, so 5 now sits beside the hash written for 4. Whoever
  // relies on the hash has to write both together through setHashed.
  store.setSetting("current_level", 5);  // `hash` stays as it was
  const auto hashed = store.getHashed("current_level");
  ASSERT_TRUE(hashed.has_value());
  EXPECT_EQ(hashed->value, 5);
  EXPECT_EQ(hashed->hash, "cafe");
  EXPECT_EQ(store.getText("current_level"), "note");
  EXPECT_EQ(store.rowCount("current_level"), 1);
  // A missing row gives no result at all, unlike the default row above, which exists but has no
  // hash.
  EXPECT_FALSE(store.getHashed("rated").has_value());
  EXPECT_FALSE(store.getText("rated").has_value());
}

TEST_F(SettingsStoreTest, StoresTextsWithQuotesAsTheyAre) {
  auto store = open();
  // The text would close a quoted literal and start a statement of its own if it were pasted into
  // the SQL. It is used both as key and as value, and reading it back also shows that the table
  // still exists.
  const std::string tricky = "x'); DROP TABLE settings; --";
  store.setSetting(tricky, tricky);
  store.setText("last_words", tricky);
  EXPECT_EQ(store.getSetting(tricky), tricky);
  EXPECT_EQ(store.getText("last_words"), tricky);
}

// Binary mode keeps line-end translation from altering the bytes. The temporary stream closes at
// the end of the statement, so the file is complete on return.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void flipByte(const std::filesystem::path& path, std::streamoff at) {
  std::fstream bytes(path, std::ios::binary | std::ios::in | std::ios::out);
  bytes.seekg(at);
  const char was = static_cast<char>(bytes.get());
  bytes.seekp(at);
  bytes.put(static_cast<char>(was ^ 0x5a));
}

// Reads the whole file; one that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void createDatabase(const std::filesystem::path& path, const char* sql) {
  const auto db = app::sqlite::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  app::sqlite::exec(db.get(), sql);
}

// What the file itself holds for `key`, read through a connection of its own.
std::string storedInt(const std::filesystem::path& file, const char* key) {
  const auto db = app::sqlite::open(file.string(), SQLITE_OPEN_READONLY);
  // Each row becomes number|hash|text with SQL quoting, for example 12|'c0ffee'|NULL. Several rows
  // are joined with a semicolon, and a key without rows gives an empty string.
  app::sqlite::Statement select(db.get(),
                                "SELECT quote(\"int\") || '|' || quote(hash) || '|' || quote(text) "
                                "FROM settings WHERE var = ?1 ORDER BY id");
  select.bind(1, key);
  std::string rows;
  while (select.step()) rows += (rows.empty() ? "" : ";") + select.columnText(0);
  return rows;
}

// One write, what the file holds for its key before and after it, and a check of what the store
// itself answers. That check runs twice: while the disk refuses writes and again once it has
// recovered.
struct FailedWriteCase {
  const char* label;
  const char* key;
  std::function<void(SettingsStore&)> write;
  std::string before, after;  // the key's rows in the file, as storedInt gives them
  std::function<void(const SettingsStore&)> readsAsWritten;
};

// The disk fills up (or fails) in the middle of play: no write throws, the
// game reads what it wrote, the file keeps what it had, and the first write
// after the disk has room again brings everything in.
TEST_F(SettingsStoreTest, AWriteTheDiskRefusesWaitsForTheNextWriteAndTouchesNothingStored) {
  const FailedWriteCase cases[] = {
      {"a flag", "nosound", [](SettingsStore& s) { s.setSetting("nosound", 1); }, "0|NULL|NULL",
       "1|NULL|NULL", [](const SettingsStore& s) { EXPECT_EQ(s.getSetting("nosound"), 1); }},
      {"a counter counted twice", "played_games",
       [](SettingsStore& s) {
         // Neither increment reaches the file, so the second has to build on the unsaved 1 and not
         // on the stored 0; otherwise the file would end up with 1 instead of 2.
         s.incrementSetting("played_games");
         s.incrementSetting("played_games");
       },
       "0|NULL|NULL", "2|NULL|NULL",
       [](const SettingsStore& s) { EXPECT_EQ(s.getSetting("played_games"), 2); }},
      {"a counter with no row yet", "rated_later",
       [](SettingsStore& s) { s.incrementSetting("rated_later"); }, "", "1|NULL|NULL",
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getSetting("rated_later"), 1);
         EXPECT_EQ(s.rowCount("rated_later"), 1);
       }},
      {"the level just won", "current_level",
       [](SettingsStore& s) { s.setHashed("current_level", 12, "c0ffee"); }, "0|NULL|NULL",
       "12|'c0ffee'|NULL",
       [](const SettingsStore& s) {
         const auto level = s.getHashed("current_level");
         ASSERT_TRUE(level.has_value());
         EXPECT_EQ(level->value, 12);
         EXPECT_EQ(level->hash, "c0ffee");
       }},
      {"a board's history", "last_words",
       [](SettingsStore& s) {
         // Two keys are replaced in one call, and both must be readable while the write is
         // pending. The file is then checked for the second key.
         s.replaceTexts({{"prev_words", "[1]"}, {"last_words", std::string(5000, 'x')}});
       },
       "NULL|NULL|'[0]'", "NULL|NULL|'" + std::string(5000, 'x') + "'",
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getText("prev_words"), "[1]");
         EXPECT_EQ(s.getText("last_words"), std::string(5000, 'x'));
       }},
  };
  for (const int failure : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (failure == SQLITE_FULL ? ", disk full" : ", I/O error"));
      // Each round has its own folder and store, so writes pending from one case cannot reach the
      // next. The disk is declared before the store and is therefore destroyed after it.
      brind_test::TempDir dir;
      boards_test::FailingDisk disk;
      auto store = SettingsStore::open(dir.path(), kNow);
      store.insertDefaultRows();
      store.replaceTexts({{"prev_words", "[]"}, {"last_words", "[0]"}});
      const auto file = dir / "savedata.db";
      // Confirms the starting point; without it, finding the old value after the failed write
      // would prove nothing.
      ASSERT_EQ(storedInt(file, c.key), c.before);

      disk.failWrites(failure);
      EXPECT_NO_THROW(c.write(store));
      // Shows that the store really tried to write and was refused, and did not merely keep the
      // value in memory.
      EXPECT_GT(disk.refused(), 0);
      EXPECT_FALSE(store.allWritten());
      c.readsAsWritten(store);
      EXPECT_EQ(storedInt(file, c.key), c.before) << "the file keeps what it had";
      EXPECT_EQ(storedInt(file, "current_style"), "1|NULL|NULL");
      // sqlite3_get_autocommit returns 0 inside a transaction. One left open after the failure
      // would keep later writes from being committed on their own.
      EXPECT_NE(sqlite3_get_autocommit(store.db_storage()), 0) << "no transaction left open";

      disk.heal();
      // The key is unrelated to the refused one. Its write has to carry the pending values along,
      // and both must then be visible through the separate connection.
      store.setSetting("session_game_played", 1);  // the next write, of anything
      EXPECT_TRUE(store.allWritten());
      EXPECT_EQ(storedInt(file, c.key), c.after);
      EXPECT_EQ(storedInt(file, "session_game_played"), "1|NULL|NULL");
      c.readsAsWritten(store);
    }
  }
}

// Two copies of the game on one data folder: two connections to one file.
TEST_F(SettingsStoreTest, AWriteWaitsForTheOtherCopyToFinishItsOwn) {
  auto store = open();
  store.insertDefaultRows();
  std::promise<void> locked;
  std::thread otherCopy([this, &locked] {
    const auto db = app::sqlite::open(file().string(), SQLITE_OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change. The
    // promise is fulfilled only after that, so the store's write is sure to meet a locked file.
    app::sqlite::exec(db.get(), "BEGIN IMMEDIATE");
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app::sqlite::exec(db.get(), "COMMIT");
  });
  locked.get_future().wait();
  // The lock is held for about 200 ms more, so this call has to block and retry until the other
  // connection commits.
  store.setSetting("nosound", 1);
  otherCopy.join();
  EXPECT_TRUE(store.allWritten()) << "the write waited instead of failing at once";
  EXPECT_EQ(storedInt(file(), "nosound"), "1|NULL|NULL");
}

// Here the lock is held by the same thread that calls the store, so it cannot be released while
// the write waits and the store has to give up. The count still reads 1 from the store, and it
// reaches the file with the next write after the lock is gone.
TEST_F(SettingsStoreTest, AWriteTheOtherCopyHoldsUpTooLongIsSkippedQuietlyAndMadeLater) {
  auto store = open();
  store.insertDefaultRows();
  {
    const auto otherCopy = app::sqlite::open(file().string(), SQLITE_OPEN_READWRITE);
    app::sqlite::exec(otherCopy.get(), "BEGIN IMMEDIATE");
    EXPECT_NO_THROW(store.incrementSetting("played_games"));
    EXPECT_FALSE(store.allWritten());
    EXPECT_EQ(store.getSetting("played_games"), 1);
    EXPECT_NE(sqlite3_get_autocommit(store.db_storage()), 0) << "no transaction left open";
    app::sqlite::exec(otherCopy.get(), "COMMIT");
  }
  store.setSetting("nomusic", 1);
  EXPECT_TRUE(store.allWritten());
  EXPECT_EQ(storedInt(file(), "played_games"), "1|NULL|NULL");
  EXPECT_EQ(storedInt(file(), "nomusic"), "1|NULL|NULL");
}

// Each case plants a different unusable file and expects the same outcome: the old bytes kept
// under a new name and a fresh store that takes writes. Several of the tables have all the right
// columns, so comparing column names is not enough to turn them down.
TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndReplaced) {
  struct Case {
    const char* label;
    void (*make)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"not a database",
       [](const std::filesystem::path& p) { writeFile(p, std::string(4096, 'x')); }},
      {"table without int and hash",
       [](const std::filesystem::path& p) {
         createDatabase(p, "CREATE TABLE settings (id INTEGER, var TEXT, text TEXT)");
       }},
      // Tables with every column that still cannot hold the store's rows.
      {"settings is a view",
       [](const std::filesystem::path& p) {
         createDatabase(p,
                        "CREATE TABLE t (id INTEGER, var TEXT, text TEXT, \"int\" INTEGER, "
                        "hash TEXT); CREATE VIEW settings AS SELECT * FROM t");
       }},
      {"WITHOUT ROWID",
       [](const std::filesystem::path& p) {
         createDatabase(p,
                        "CREATE TABLE settings (id INTEGER, var TEXT, text TEXT, \"int\" INTEGER, "
                        "hash TEXT, PRIMARY KEY (id)) WITHOUT ROWID");
       }},
      {"NOT NULL on text",
       [](const std::filesystem::path& p) {
         createDatabase(p,
                        "CREATE TABLE settings (id INTEGER PRIMARY KEY, var TEXT, text TEXT NOT "
                        "NULL, \"int\" INTEGER, hash TEXT)");
       }},
      {"a trigger that refuses writes",
       [](const std::filesystem::path& p) {
         // The table itself is fine, but the trigger aborts every insert, so the fault shows only
         // when a row is actually written.
         createDatabase(p,
                        "CREATE TABLE settings (id INTEGER PRIMARY KEY, var TEXT, text TEXT, "
                        "\"int\" INTEGER, hash TEXT); CREATE TRIGGER no BEFORE INSERT ON "
                        "settings BEGIN SELECT RAISE(ABORT, 'read only'); END");
       }},
      {"a trigger that swallows updates",
       [](const std::filesystem::path& p) {
         // RAISE(IGNORE) drops the update without reporting an error. Only reading the value back
         // after an update reveals that nothing changed.
         createDatabase(p,
                        "CREATE TABLE settings (id INTEGER PRIMARY KEY, var TEXT, text TEXT, "
                        "\"int\" INTEGER, hash TEXT); CREATE TRIGGER no BEFORE UPDATE ON "
                        "settings BEGIN SELECT RAISE(IGNORE); END");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the fresh database that the previous case left, so the new file is made from
    // nothing. The files set aside stay, because the checks after the loop count on them.
    std::filesystem::remove(file());
    c.make(file());
    const std::string original = readFile(file());

    auto store = open();
    ASSERT_TRUE(store.setAside().has_value());
    const auto aside = *store.setAside();
    // rfind with position 0 tests for a prefix only, since from the second case on the name
    // carries a number at the end.
    EXPECT_EQ(aside.filename().string().rfind("savedata.db.broken-1700000000", 0), 0u) << aside;
    EXPECT_EQ(readFile(aside), original);

    store.insertDefaultRows();
    store.setSetting("selected_country", "RU");
    EXPECT_EQ(store.getSetting("current_style"), 1);
    EXPECT_EQ(store.getSetting("selected_country"), "RU");
  }
  // The later damaged files of the same second did not overwrite the first.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "savedata.db.broken-1700000000"));
  // Seven cases share one timestamp: the first file gets the plain name, and the seventh ends in
  // -6.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "savedata.db.broken-1700000000-6"));
}

// A save the game was killed over: its last writes are still in the -wal file.
void makeKilledSave(const std::filesystem::path& file) {
  const auto source = file.parent_path() / "source";
  std::filesystem::create_directory(source);
  const auto db = app::sqlite::open((source / "savedata.db").string(),
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The order puts the two tables in different files. The big table, 60 rows of 500 characters, is
  // written first, and the truncating checkpoint moves it into the main file and empties the log.
  // The settings table and its level 9 come afterwards and so exist only in the -wal file.
  app::sqlite::exec(db.get(),
                    "PRAGMA journal_mode=WAL; CREATE TABLE big (x TEXT);"
                    "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 60)"
                    "  INSERT INTO big SELECT printf('%.500c', 'b') FROM n;"
                    "PRAGMA wal_checkpoint(TRUNCATE);"
                    "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, var TEXT, "
                    "text TEXT, \"int\" INTEGER, hash TEXT);"
                    "INSERT INTO settings (var, \"int\") VALUES ('current_level', 9);");
  // Copied while the connection is open: the files as a killed game leaves them.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // Closing the last connection would fold the log into the main file and delete it, so the
    // copies have to be made before db goes out of scope.
    std::filesystem::copy_file(source / ("savedata.db" + std::string(suffix)),
                               file.string() + suffix);
  }
}

TEST_F(SettingsStoreTest, ADamagedSaveIsKeptAsideWithItsLogAndIndex) {
  struct Case {
    const char* label;
    std::streamoff at;  // where the damage goes, from the end when negative
  };
  // Its header, or a page of the big table in the middle of the file (the log
  // does not hold that page, so only reading the file finds the damage).
  for (const Case c : {Case{"header", 0}, Case{"a page inside", -4096 * 3}}) {
    SCOPED_TRACE(c.label);
    brind_test::TempDir dir;
    const auto file = dir / "savedata.db";
    makeKilledSave(file);
    {
      std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
      // The page case starts 3 * 4096 = 12288 bytes before the end and overwrites 4096 bytes, one
      // whole page at SQLite's usual page size. The header case overwrites the first 64 bytes.
      bytes.seekp(c.at, c.at < 0 ? std::ios::end : std::ios::beg);
      bytes << std::string(c.at < 0 ? 4096 : 64, '\x5a');
    }
    // The bytes are taken after the damage and before the store opens the file, so they are
    // exactly what has to be found again in the files set aside.
    std::map<std::string, std::string> before;
    for (const char* suffix : {"", "-wal", "-shm"})
      before[suffix] = readFile(file.string() + suffix);
    // With an empty log, the check that the log moves along with the file would prove nothing.
    ASSERT_FALSE(before["-wal"].empty());

    auto store = SettingsStore::open(dir.path(), kNow);
    ASSERT_TRUE(store.setAside().has_value());
    const std::string aside = store.setAside()->string();
    EXPECT_EQ(aside, (dir / "savedata.db.broken-1700000000").string());
    for (const char* suffix : {"", "-wal", "-shm"}) {
      SCOPED_TRACE(suffix);
      ASSERT_TRUE(std::filesystem::exists(aside + suffix));
      // The -shm file is an index that SQLite may rebuild when a connection opens the database, so
      // only its presence is checked. The main file and the log must match byte for byte.
      if (std::string(suffix) != "-shm") {
        EXPECT_EQ(readFile(aside + suffix), before[suffix]);
      }
    }
    store.insertDefaultRows();
    // The old log held level 9. Had it stayed beside the new file, its content could have been
    // taken for part of the new save.
    EXPECT_EQ(store.getSetting("current_level"), 0) << "a fresh save in its place";
  }
}

// A save the game was killed over with progress in its log: level 1 is in the
// file, levels 2 to 4 are three transactions of one frame each in the -wal.
// With `earlierRun`, the log was restarted after a run of many frames, whose
// tail is still in the file after the new run's frames.
void makeSaveWithLevelsInTheLog(const std::filesystem::path& file, bool earlierRun) {
  const auto source = file.parent_path() / "source";
  std::filesystem::create_directory(source);
  const auto db = app::sqlite::open((source / "savedata.db").string(),
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  app::sqlite::exec(db.get(),
                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                    "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, var TEXT, "
                    "text TEXT, \"int\" INTEGER, hash TEXT);"
                    "INSERT INTO settings (var, \"int\") VALUES ('current_level', 1);"
                    "PRAGMA wal_checkpoint(TRUNCATE);");
  if (earlierRun) {
    app::sqlite::exec(db.get(),
                      "CREATE TABLE big (x TEXT);"
                      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 60)"
                      "  INSERT INTO big SELECT printf('%.500c', 'b') FROM n;"
                      "PRAGMA wal_checkpoint(RESTART);");
  }
  for (int level = 2; level <= 4; ++level) {
    app::sqlite::Statement(db.get(), "UPDATE settings SET \"int\" = ?1 WHERE var = 'current_level'")
        .bind(1, int64_t{level})
        .run();
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::copy_file(source / ("savedata.db" + std::string(suffix)),
                               file.string() + suffix);
  }
}

constexpr std::streamoff kFrame = 24 + 4096;  // a frame of the log: its header and one page

// SQLite drops a log from its first frame that does not check: a byte
// flipped in the log's middle would lose every later move without a word.
// Such a log is kept aside with its database before SQLite opens them; a log
// whose last frame was cut off, or that holds an earlier run's frames after
// its own, is the normal case SQLite recovers from.
TEST_F(SettingsStoreTest, ALogWhoseFramesDoNotCheckIsKeptAsideBeforeSQLiteOpensIt) {
  const struct {
    const char* label;
    bool earlierRun;
    std::function<void(const std::filesystem::path& log)> harm;
    bool kept;
    int64_t level;  // what the store reads afterwards
  } cases[] = {
      {"a byte flipped in the first frame", false,
       [](const auto& log) { flipByte(log, 32 + 24 + 700); }, true, 1},
      {"a byte flipped in the second frame's header", false,
       [](const auto& log) { flipByte(log, 32 + kFrame + 2); }, true, 2},
      {"the header's salt", false, [](const auto& log) { flipByte(log, 17); }, true, 1},
      {"torn in its last frame", false,
       [](const auto& log) {
         std::filesystem::resize_file(log, std::filesystem::file_size(log) - 1000);
       },
       false, 3},
      {"a byte flipped in the last frame", false,
       [](const auto& log) { flipByte(log, 32 + 2 * kFrame + 24 + 5); }, false, 3},
      {"an earlier run's frames after its own", true, [](const auto&) {}, false, 4},
      {"untouched", false, [](const auto&) {}, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    brind_test::TempDir dir;
    const auto file = dir / "savedata.db";
    const std::string log = file.string() + "-wal";
    makeSaveWithLevelsInTheLog(file, c.earlierRun);
    c.harm(log);
    const std::string database = readFile(file), logBytes = readFile(log);

    auto store = SettingsStore::open(dir.path(), kNow);
    EXPECT_FALSE(store.setAside().has_value()) << "the database itself is sound";
    const auto aside = dir / "savedata.db.broken-1700000000";
    if (c.kept) {
      ASSERT_EQ(store.damagedLogKept(), aside);
      EXPECT_EQ(readFile(aside), database);
      EXPECT_EQ(readFile(aside.string() + "-wal"), logBytes);
    } else {
      EXPECT_EQ(store.damagedLogKept(), std::nullopt);
      EXPECT_FALSE(std::filesystem::exists(aside));
    }
    EXPECT_EQ(store.getSetting("current_level"), c.level);
  }
}

// An additional column does not count as damage: the file stays where it is and its value 57 is
// still read.
TEST_F(SettingsStoreTest, ExistingTableWithExtraColumnsIsKept) {
  createDatabase(file(),
                 "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, var TEXT, "
                 "text TEXT, \"int\" INTEGER, hash TEXT, extra TEXT);"
                 "INSERT INTO settings (var, \"int\") VALUES ('user_id', 57);");
  auto store = open();
  EXPECT_FALSE(store.setAside().has_value());
  EXPECT_EQ(store.getSetting("user_id"), 57);
}

// A folder that cannot be reached is not a damaged save, so open throws instead of starting
// afresh. The empty parent shows that no missing directories were created on the way.
TEST_F(SettingsStoreTest, UnreachableDirectoryIsAnErrorAndMovesNothing) {
  EXPECT_THROW(SettingsStore::open(dir_ / "no" / "such" / "dir", kNow), app::SettingsStoreError);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
