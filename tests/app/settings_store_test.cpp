#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/sqlite_util.h"
#include "app/support/temp_dir.h"

namespace {

using app::SettingsStore;
using app::SettingValue;

constexpr int64_t kNow = 1700000000;

struct Row {
  std::string var;
  std::optional<std::string> text;
  std::string intColumn;  // as SQLite prints it; "NULL" for NULL
  std::optional<std::string> hash;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.var << "|" << r.text.value_or("NULL") << "|" << r.intColumn << "|"
             << r.hash.value_or("NULL");
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStore open() { return SettingsStore::open(dir_.path(), kNow); }

  std::filesystem::path file() const { return dir_ / "savedata.db"; }

  // Every row in id order, read past the store's own accessors.
  static std::vector<Row> rows(const SettingsStore& store) {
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
  EXPECT_EQ(store.getSetting("selected_country").asNumber(), 0);
  EXPECT_EQ(store.getSetting("pushID"), "fcm:APA91b-token");
  EXPECT_EQ(store.getSetting("user_id"), 42);
}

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
  store.setSetting("current_level", 5);  // `hash` stays as it was
  const auto hashed = store.getHashed("current_level");
  ASSERT_TRUE(hashed.has_value());
  EXPECT_EQ(hashed->value, 5);
  EXPECT_EQ(hashed->hash, "cafe");
  EXPECT_EQ(store.getText("current_level"), "note");
  EXPECT_EQ(store.rowCount("current_level"), 1);
  EXPECT_FALSE(store.getHashed("rated").has_value());
  EXPECT_FALSE(store.getText("rated").has_value());
}

TEST_F(SettingsStoreTest, StoresTextsWithQuotesAsTheyAre) {
  auto store = open();
  const std::string tricky = "x'); DROP TABLE settings; --";
  store.setSetting(tricky, tricky);
  store.setText("last_words", tricky);
  EXPECT_EQ(store.getSetting(tricky), tricky);
  EXPECT_EQ(store.getText("last_words"), tricky);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void createDatabase(const std::filesystem::path& path, const char* sql) {
  const auto db = app::sqlite::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  app::sqlite::exec(db.get(), sql);
}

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(file());
    c.make(file());
    const std::string original = readFile(file());

    auto store = open();
    ASSERT_TRUE(store.setAside().has_value());
    const auto aside = *store.setAside();
    EXPECT_EQ(aside.filename().string().rfind("savedata.db.broken-1700000000", 0), 0u) << aside;
    EXPECT_EQ(readFile(aside), original);

    store.insertDefaultRows();
    store.setSetting("selected_country", "RU");
    EXPECT_EQ(store.getSetting("current_style"), 1);
    EXPECT_EQ(store.getSetting("selected_country"), "RU");
  }
  // The second damaged file of the same second did not overwrite the first.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "savedata.db.broken-1700000000"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "savedata.db.broken-1700000000-1"));
}

TEST_F(SettingsStoreTest, ExistingTableWithExtraColumnsIsKept) {
  createDatabase(file(),
                 "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, var TEXT, "
                 "text TEXT, \"int\" INTEGER, hash TEXT, extra TEXT);"
                 "INSERT INTO settings (var, \"int\") VALUES ('user_id', 57);");
  auto store = open();
  EXPECT_FALSE(store.setAside().has_value());
  EXPECT_EQ(store.getSetting("user_id"), 57);
}

TEST_F(SettingsStoreTest, UnreachableDirectoryIsAnErrorAndMovesNothing) {
  EXPECT_THROW(SettingsStore::open(dir_ / "no" / "such" / "dir", kNow), app::SettingsStoreError);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
