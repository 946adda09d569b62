// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the system as UTF-8: a player named "Пётр" has his data folder
// under a Cyrillic name, and the standard library, SQLite and SDL must all
// find the same files under it.
#include "engine/system_text.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace {

namespace fs = std::filesystem;
using engine::pathFromUtf8;
using engine::utf8FromPath;

class SystemTextTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) /
           ("system_text_test-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_F(SystemTextTest, ACyrillicFolderIsOneFolderToEveryReader) {
  const std::string folder = utf8FromPath(root) + "/Пётр";
  const fs::path path = pathFromUtf8(folder);
  EXPECT_EQ(path.filename(), fs::path(u8"Пётр"));
  EXPECT_EQ(utf8FromPath(path), folder);
  fs::create_directories(path);

  // SQLite takes the UTF-8 name.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder + "/savedata.db").c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(fs::is_regular_file(path / "savedata.db"));

  // SDL takes the UTF-8 name too; the standard library reads it back by path.
  SDL_RWops* out = SDL_RWFromFile((folder + "/window.json").c_str(), "wb");
  ASSERT_NE(out, nullptr) << SDL_GetError();
  SDL_RWwrite(out, "{}", 1, 2);
  SDL_RWclose(out);
  std::ifstream in(path / "window.json");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "{}");

  const std::vector<std::string> names{utf8FromPath(fs::directory_iterator(path)->path())};
  EXPECT_EQ(names.front().find(folder), 0u) << names.front();
}

TEST(SystemText, TheEnvironmentComesAsUtf8) {
  const std::string value = "C:\\Users\\Пётр\\AppData\\Roaming";
#ifdef _WIN32
  ASSERT_EQ(_wputenv_s(L"BRIND_TEST_FOLDER", engine::wideFromUtf8(value).c_str()), 0);
#else
  ASSERT_EQ(setenv("BRIND_TEST_FOLDER", value.c_str(), 1), 0);
#endif
  EXPECT_EQ(engine::utf8Environment("BRIND_TEST_FOLDER"), value);
  EXPECT_EQ(engine::utf8Environment("BRIND_TEST_NO_SUCH_VARIABLE"), std::nullopt);
}

}  // namespace
