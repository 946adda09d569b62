// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/integrity_hash.h"

#include <gtest/gtest.h>

#include "app/sqlite_util.h"
#include "protocol/digest.h"
#include "support/temp_dir.h"

namespace {

using app::IntegrityHash;
using app::Platform;
using protocol::digest::hmacMd5Hex;
using protocol::digest::md4Hex;

protocol::ServiceKeys testKeys() {
  protocol::ServiceKeys keys;
  keys.enhashPrefix = "PPPPPPPPP";
  keys.enhashInfix = "IIIIIIIIII";
  keys.enhashHmacKey = "KKKKKKKKKKKKKK";
  keys.styleInfix = "SSSS";
  keys.levelPrefix = "lllll";
  keys.levelInfix = "iiiiii";
  keys.levelHmacKey = "kkkkkkkkkkkkkkkk";
  return keys;
}

// For either hash, true means plain MD4 over the data and false means HMAC-MD5 over the same data.
struct PlatformCase {
  Platform platform;
  const char* name;
  bool enhashIsMd4;
  bool levelIsMd4;
};

// macOS is a desktop for enhash but not for the level hash.
const PlatformCase kPlatforms[] = {
    {Platform::Win, "Win", true, true},       {Platform::Mac, "Mac", true, false},
    {Platform::iOS, "iOS", false, false},     {Platform::Android, "Android", false, false},
    {Platform::Linux, "Linux", false, false}, {Platform::Other, "Web", false, false},
};

TEST(IntegrityHash, EachPlatformHashesWithItsOwnDigest) {
  for (const auto& c : kPlatforms) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::platformFromName(c.name), c.platform);
    const IntegrityHash hashes(c.platform, testKeys(), "dev");

    // The style number stands on both sides of styleInfix; enhash then puts this text on both
    // sides of enhashInfix and ends with the device string.
    const std::string text = "7SSSS7";
    EXPECT_EQ(hashes.styleText(7), text);
    const std::string enhashData = "PPPPPPPPP" + text + "IIIIIIIIII" + text + "dev";
    // The HMAC key is not constant: the hashed text is appended to it, here giving
    // KKKKKKKKKKKKKK7SSSS7.
    EXPECT_EQ(hashes.enhash(text),
              c.enhashIsMd4 ? md4Hex(enhashData) : hmacMd5Hex("KKKKKKKKKKKKKK" + text, enhashData));
    EXPECT_EQ(hashes.styleHash(7), hashes.enhash(text));

    const std::string levelData = "lllll12iiiiii12";
    EXPECT_EQ(hashes.levelHash(12),
              c.levelIsMd4 ? md4Hex(levelData) : hmacMd5Hex("kkkkkkkkkkkkkkkk12", levelData));
  }
}

TEST(IntegrityHash, OnlyTheStyleHashDependsOnTheDevice) {
  const IntegrityHash here(Platform::Android, testKeys(), "device-a");
  const IntegrityHash there(Platform::Android, testKeys(), "device-b");
  EXPECT_NE(here.styleHash(3), there.styleHash(3));
  EXPECT_EQ(here.levelHash(3), there.levelHash(3));
}

class StoredHashTest : public ::testing::Test {
 protected:
  StoredHashTest() : store_(app::SettingsStore::open(dir_.path(), 0)) {
    store_.insertDefaultRows();
  }

  // Must stay declared before store_, which opens in this directory and has to be destroyed before
  // it.
  brind_test::TempDir dir_;
  app::SettingsStore store_;
  const IntegrityHash hashes_{Platform::Linux, testKeys(), "dev"};
  // This one and windows_ each differ from hashes_ in a single input, the device or the platform,
  // so a case shows which of them matters.
  const IntegrityHash otherDevice_{Platform::Linux, testKeys(), "other"};
  const IntegrityHash windows_{Platform::Win, testKeys(), "dev"};
};

TEST_F(StoredHashTest, StyleCountsOnlyWhenItsHashVerifies) {
  struct Case {
    const char* label;
    int64_t stored;
    std::optional<std::string> hash;
    int64_t expected;
  };
  // The hashes of 16 and 0 do verify, so those rows show a separate range check: only styles 1 to
  // 15 are accepted.
  const Case cases[] = {
      {"verified", 5, hashes_.styleHash(5), 5},
      {"hash made for 4", 5, hashes_.styleHash(4), 1},
      {"no hash", 5, std::nullopt, 1},
      {"from another device", 5, otherDevice_.styleHash(5), 1},
      {"verified but above 15", 16, hashes_.styleHash(16), 1},
      {"verified but 0", 0, hashes_.styleHash(0), 1},
      {"last style", 15, hashes_.styleHash(15), 15},
  };
  for (const auto& c : cases) {
    // Without this the "no hash" case could find the hash that the case before it stored.
    app::sqlite::exec(store_.db_storage(), "DELETE FROM settings WHERE var = 'current_style'");
    store_.setSetting("current_style", c.stored);
    if (c.hash) store_.setHashed("current_style", c.stored, *c.hash);
    EXPECT_EQ(app::readStyle(store_, hashes_), c.expected) << c.label;
  }
}

TEST_F(StoredHashTest, DefaultRowsReadAsDefaults) {
  EXPECT_EQ(app::readStyle(store_, hashes_), 1);
  EXPECT_EQ(app::readLevel(store_, hashes_), 0);
}

TEST_F(StoredHashTest, LevelCountsOnlyWhenItsHashVerifies) {
  struct Case {
    const char* label;
    int64_t stored;
    std::string hash;
    int64_t expected;
  };
  const Case cases[] = {
      {"verified", 7, hashes_.levelHash(7), 7},
      {"hash made for 6", 7, hashes_.levelHash(6), 0},
      {"hash of another platform", 7, windows_.levelHash(7), 0},
      {"another device, same platform", 7, otherDevice_.levelHash(7), 7},
      {"empty hash", 7, "", 0},
  };
  for (const auto& c : cases) {
    store_.setHashed("current_level", c.stored, c.hash);
    EXPECT_EQ(app::readLevel(store_, hashes_), c.expected) << c.label;
  }
}

TEST_F(StoredHashTest, WritersStoreValueAndHashTogether) {
  app::writeStyle(store_, hashes_, 9);
  app::writeLevel(store_, hashes_, 23);
  EXPECT_EQ(app::readStyle(store_, hashes_), 9);
  EXPECT_EQ(app::readLevel(store_, hashes_), 23);
  EXPECT_EQ(store_.getSetting("current_style"), 9);
  EXPECT_EQ(store_.getHashed("current_level")->hash, hashes_.levelHash(23));
  // A writer that added a row instead of replacing the old one would leave two values under one
  // name.
  EXPECT_EQ(store_.rowCount("current_style"), 1);
  EXPECT_EQ(store_.rowCount("current_level"), 1);
  // The same file on another device keeps the level but loses the style.
  EXPECT_EQ(app::readStyle(store_, otherDevice_), 1);
  EXPECT_EQ(app::readLevel(store_, otherDevice_), 23);
}

}  // namespace
