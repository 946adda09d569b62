// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_locations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/system_text.h"

namespace {

namespace fs = std::filesystem;
using engine::BaseDir;
using engine::FileLocations;
using engine::LocationOverrides;
using engine::LocationSources;

// Every folder the locations may touch lies under one scratch folder.
class FileLocationsTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) /
           ("file_locations_test-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    sources.environment = [this](const char* name) -> std::optional<std::string> {
      auto it = environment.find(name);
      if (it == environment.end()) return std::nullopt;
      return it->second;
    };
    sources.executable = root / "game" / "bin" / "brindlewick";
    sources.systemTemp = root / "tmp";
    sources.homeFallback = root / "passwd-home";
    sources.layout = engine::FolderLayout::Xdg;  // on every system, unless a test says otherwise
    environment["HOME"] = (root / "home").string();
  }
  void TearDown() override { fs::remove_all(root); }

  FileLocations locations(const LocationOverrides& overrides = {}) {
    return FileLocations(overrides, sources);
  }

  fs::path root;
  std::map<std::string, std::string> environment;
  LocationSources sources;
};

TEST_F(FileLocationsTest, XdgVariablesChooseTheDataAndCacheFolders) {
  environment["XDG_DATA_HOME"] = (root / "xdg-data").string();
  environment["XDG_CACHE_HOME"] = (root / "xdg-cache").string();
  const FileLocations where = locations();
  EXPECT_EQ(where.documentsDir(), root / "xdg-data" / "brindlewick");
  EXPECT_EQ(where.cachesDir(), root / "xdg-cache" / "brindlewick");
  EXPECT_TRUE(fs::is_directory(where.documentsDir()));
  EXPECT_TRUE(fs::is_directory(where.cachesDir()));
  // No resources folder was created, so this is the path given when the search finds nothing: the
  // folder next to bin.
  EXPECT_EQ(where.resourceDir(), root / "game" / "resources");
}

// The window's state belongs with the player's configuration, or inside the
// data folder of a run that names one; nothing is made until it is written.
TEST_F(FileLocationsTest, TheConfigurationFolderFollowsXdgOrTheDataFolder) {
  environment["XDG_CONFIG_HOME"] = (root / "xdg-config").string();
  EXPECT_EQ(locations().configDir(), root / "xdg-config" / "brindlewick");
  // Even the parent is absent, whereas documentsDir() and cachesDir() create their folders.
  EXPECT_FALSE(fs::exists(root / "xdg-config"));
  environment.erase("XDG_CONFIG_HOME");
  EXPECT_EQ(locations().configDir(), root / "home" / ".config" / "brindlewick");
  LocationOverrides overrides;
  overrides.dataDir = root / "profile";
  EXPECT_EQ(locations(overrides).configDir(), root / "profile" / "config");
}

TEST_F(FileLocationsTest, ABinaryFindsTheResourcesOfItsInstallOrItsBuild) {
  struct Case {
    const char* what;
    fs::path executable;
    std::vector<fs::path> folders;  // made before the look-up
    fs::path expected;
  };
  const fs::path prefix = root / "usr", build = root / "build" / "debug";
  // The first case also makes root/resources, which lies two levels above usr/bin just as
  // build/resources lies two levels above src/app. The share folder must therefore win over a
  // match further up. The last case makes nothing and expects the fallback path.
  const Case cases[] = {
      {"installed",
       prefix / "bin" / "brindlewick",
       {prefix / "share" / "brindlewick", root / "resources"},
       prefix / "share" / "brindlewick"},
      {"in the build tree",
       build / "src" / "app" / "brindlewick",
       {build / "resources"},
       build / "resources"},
      {"beside its folder",
       root / "game" / "bin" / "brindlewick",
       {root / "game" / "resources"},
       root / "game" / "resources"},
      {"nowhere", root / "lost" / "bin" / "brindlewick", {}, root / "lost" / "resources"},
  };
  for (const auto& c : cases) {
    for (const auto& folder : c.folders) fs::create_directories(folder);
    EXPECT_EQ(engine::findResourceDir(c.executable), c.expected) << c.what;
    // Folders left behind could be found by a later case and hide a wrong search order.
    for (const auto& folder : c.folders) fs::remove_all(folder);
  }
}

TEST_F(FileLocationsTest, WithoutXdgTheHomeFolderServes) {
  struct Case {
    std::map<std::string, std::string> environment;
    fs::path home;
  };
  const Case cases[] = {
      {{{"HOME", (root / "home").string()}}, root / "home"},
      // A relative XDG folder is not valid and is ignored.
      {{{"HOME", (root / "home").string()}, {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", "rel"}},
       root / "home"},
      {{}, root / "passwd-home"},
  };
  for (const auto& c : cases) {
    // The whole map is replaced, so the last case has no HOME either and must fall back to
    // homeFallback.
    environment = c.environment;
    const FileLocations where = locations();
    EXPECT_EQ(where.documentsDir(), c.home / ".local/share/brindlewick");
    EXPECT_EQ(where.cachesDir(), c.home / ".cache/brindlewick");
    EXPECT_TRUE(fs::is_directory(where.documentsDir()));
  }
}

TEST_F(FileLocationsTest, GivenFoldersReplaceTheDefaults) {
  // Set so that the override has something to beat; the last check shows that this folder was not
  // even created.
  environment["XDG_DATA_HOME"] = (root / "xdg-data").string();
  LocationOverrides overrides;
  overrides.dataDir = root / "profile" / "nested";
  overrides.resourceDir = root / "assets";
  const FileLocations where = locations(overrides);
  EXPECT_EQ(where.documentsDir(), root / "profile" / "nested");
  EXPECT_EQ(where.cachesDir(), root / "profile" / "nested" / "caches");
  EXPECT_EQ(where.resourceDir(), root / "assets");
  EXPECT_TRUE(fs::is_directory(where.cachesDir()));
  EXPECT_FALSE(fs::exists(root / "xdg-data")) << "a run with its own data folder left a trace";
}

// Windows keeps the data with its caches and the window's state in one folder
// of the roaming application data, as --data-dir does; a Cyrillic user name
// in the path is the same folder for every reader.
TEST_F(FileLocationsTest, TheWindowsLayoutKeepsEverythingInTheApplicationDataFolder) {
  sources.layout = engine::FolderLayout::Windows;
  sources.homeFallback = root / "profile";
  const fs::path cyrillic = root / engine::pathFromUtf8("Пётр") / "AppData" / "Roaming";
  const fs::path fallback = root / "profile" / "AppData" / "Roaming";
  struct Case {
    std::optional<std::string> appData;
    fs::path folder;
  };
  const Case cases[] = {
      {engine::utf8FromPath(cyrillic), cyrillic / "Brindlewick"},
      {std::nullopt, fallback / "Brindlewick"},
      {"relative\\AppData", fallback / "Brindlewick"},
  };
  for (const auto& c : cases) {
    environment.erase("APPDATA");
    if (c.appData) environment["APPDATA"] = *c.appData;
    const FileLocations where = locations();
    const std::string label = c.appData.value_or("no APPDATA");
    EXPECT_EQ(where.documentsDir(), c.folder) << label;
    EXPECT_EQ(where.cachesDir(), c.folder / "caches") << label;
    EXPECT_EQ(where.configDir(), c.folder / "config") << label;
    EXPECT_EQ(engine::configDirFor({}, sources), c.folder / "config") << label;
    EXPECT_TRUE(fs::is_directory(where.cachesDir())) << label;
  }
  LocationOverrides given;
  given.dataDir = root / "given";
  EXPECT_EQ(locations(given).documentsDir(), root / "given");
}

TEST_F(FileLocationsTest, EachInstanceHasItsOwnTemporaryFolderRemovedAtTheEnd) {
  // Declared outside the block because the paths are checked after both instances are destroyed.
  fs::path first, second;
  {
    const FileLocations a = locations();
    const FileLocations b = locations();
    first = a.temporaryDir();
    second = b.temporaryDir();
    EXPECT_EQ(first.parent_path(), root / "tmp");
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    // Leaves a file behind, so the removal has to cope with a folder that is not empty. The
    // temporary stream closes the file at the end of this statement.
    std::ofstream(*a.pathFor("1024x768_2024519123015.jpg", BaseDir::Temporary)) << "jpeg";
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(FileLocationsTest, NamesMayNotLeadOutOfTheirFolder) {
  struct Case {
    std::string name;
    std::optional<fs::path> inside;  // relative to the folder; nothing when refused
  };
  // Accepted names come back without their "." parts. "images/../../savedata.db" starts inside and
  // then climbs out, while "images/.." ends at the folder itself and names no file in it. The last
  // name needs its explicit length of 13 (8 + 1 + 4), as a plain literal would stop at the NUL and
  // pass as "words.db".
  const Case cases[] = {
      {"images/bg1.jpg", "images/bg1.jpg"},
      {"words.db", "words.db"},
      {"./sounds/./click.mp3", "sounds/click.mp3"},
      {"", std::nullopt},
      {"..", std::nullopt},
      {"../savedata.db", std::nullopt},
      {"images/../../savedata.db", std::nullopt},
      {"images/..", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {std::string("words.db\0.png", 13), std::nullopt},
  };
  // One instance serves all the cases, because the temporary folder differs between instances and
  // dir() must match pathFor().
  const FileLocations where = locations();
  for (BaseDir base :
       {BaseDir::Resource, BaseDir::Documents, BaseDir::Caches, BaseDir::Temporary}) {
    for (const auto& c : cases) {
      const auto path = where.pathFor(c.name, base);
      if (c.inside)
        EXPECT_EQ(path, where.dir(base) / *c.inside) << c.name;
      else
        EXPECT_FALSE(path.has_value()) << c.name << " gave " << path->string();
    }
  }
}

}  // namespace
