// SPDX-License-Identifier: GPL-3.0-or-later
// Where the server looks for its service settings, in the build and installed,
// and what it says, before it touches anything, when they are not there.
#include "server/settings_location.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "server/support/running_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "\n";
}

TEST(SettingsLocationTest, TheFirstPlaceThatHoldsTheFileWins) {
  const struct {
    const char* name;
    std::vector<const char*> present;  // under the scratch folder
    const char* binary;
    const char* given;
    const char* found;  // nothing: not found
  } cases[] = {
      {"the build's resources",
       {"build/debug/resources/config/services.ini"},
       "build/debug/server/brindlewick-server",
       "",
       "build/debug/resources/config/services.ini"},
      {"installed beside the game",
       {"usr/share/brindlewick/config/services.ini"},
       "usr/bin/brindlewick-server",
       "",
       "usr/share/brindlewick/config/services.ini"},
      {"the system's", {"etc/services.ini"}, "usr/bin/brindlewick-server", "", "etc/services.ini"},
      {"the prefix before the system's",
       {"etc/services.ini", "opt/share/brindlewick/config/services.ini"},
       "opt/bin/brindlewick-server",
       "",
       "opt/share/brindlewick/config/services.ini"},
      {"--config before all",
       {"mine.ini", "usr/share/brindlewick/config/services.ini"},
       "usr/bin/brindlewick-server",
       "mine.ini",
       "mine.ini"},
      {"--config that is not there",
       {"usr/share/brindlewick/config/services.ini"},
       "usr/bin/brindlewick-server",
       "missing.ini",
       nullptr},
      {"nowhere", {}, "usr/bin/brindlewick-server", "", nullptr},
  };
  for (const auto& c : cases) {
    brind_test::TempDir dir;
    for (const char* file : c.present) touch(dir.path() / file);
    const fs::path given = *c.given ? dir.path() / c.given : fs::path();
    const auto found =
        server::findServicesFile(given, dir.path() / c.binary, dir.path() / "etc/services.ini");
    if (c.found) {
      ASSERT_TRUE(std::holds_alternative<fs::path>(found))
          << c.name << std::get<std::string>(found);
      EXPECT_TRUE(fs::equivalent(std::get<fs::path>(found), dir.path() / c.found)) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(found)) << c.name;
      const std::string& why = std::get<std::string>(found);
      const fs::path expected =
          *c.given ? given : dir.path() / "usr/share/brindlewick/config/services.ini";
      EXPECT_NE(why.find(expected.lexically_normal().string()), std::string::npos)
          << c.name << ": " << why;
    }
  }
}

// A relative --config is named with its absolute path, and the server stops
// before it makes its data folder or opens the database.
TEST(SettingsLocationTest, AMissingFileIsNamedBeforeAnythingIsOpened) {
  brind_test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const std::string command =
      "cd '" + dir.path().string() + "' && '" + server_test::serverBinary().string() +
      "' serve --port 0 --config nothing-here.ini --data '" + data.string() + "' 2> err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  std::ifstream err(dir.path() / "err.txt");
  const std::string message{std::istreambuf_iterator<char>(err), {}};
  EXPECT_NE(message.find((dir.path() / "nothing-here.ini").string()), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(data)) << "nothing was made or opened";
}

}  // namespace
