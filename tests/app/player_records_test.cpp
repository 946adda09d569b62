// SPDX-License-Identifier: GPL-3.0-or-later
// The player's records: written only when a result beats them, each value
// with a hash over its key and value, and a record that does not verify read
// as none.
#include "app/player_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "boards/support/failing_disk.h"
#include "support/temp_dir.h"

namespace {

using app::Better;
using app::RecordKind;

protocol::ServiceKeys recordKeys() {
  protocol::ServiceKeys keys;
  keys.levelPrefix = "lllll";
  keys.levelInfix = "iiiiii";
  keys.levelHmacKey = "kkkkkkkkkkkkkkkk";
  return keys;
}

class PlayerRecordsTest : public ::testing::Test {
 protected:
  PlayerRecordsTest() : store_(app::SettingsStore::open(dir_.path(), 0)) {
    store_.insertDefaultRows();
  }
  // What a record row holds before the result comes.
  enum class Stored { None, Verified, Tampered };
  // Tampered stores the value under the hash of value + 1, so the hash is a genuine one for the
  // same key but for another number: 900 goes in with the hash of 901.
  void prepare(const RecordKind& kind, Stored stored, int64_t value) {
    if (stored == Stored::None) return;
    const auto hash = stored == Stored::Verified ? hashes_.recordHash(kind.key, value)
                                                 : hashes_.recordHash(kind.key, value + 1);
    store_.setHashed(kind.key, value, hash);
  }

  // The order of these members matters: the folder must exist before the store opens in it and
  // outlive it, and records_ is built from both store_ and hashes_.
  brind_test::TempDir dir_;
  app::SettingsStore store_;
  const app::IntegrityHash hashes_{app::Platform::Linux, recordKeys(), "dev"};
  app::PlayerRecords records_{store_, hashes_};
};

// An equal result is not a record: 40 against 40 and 95 against 95 leave the row alone. With no
// valid record, a higher-is-better result must be above zero (7 is stored, 0 and -3 are not),
// while a lower-is-better result of 0 counts. A tampered 900 does not hold back a 5.
TEST_F(PlayerRecordsTest, AResultIsStoredOnlyWhenItBeatsTheRecord) {
  const RecordKind higher{"record_test_score", Better::Higher};
  const RecordKind lower{"record_test_seconds", Better::Lower};
  struct Case {
    const char* label;
    RecordKind kind;
    Stored stored;
    int64_t before;
    int64_t result;
    bool beaten;
    std::optional<int64_t> after;
  };
  const Case cases[] = {
      {"score beaten", higher, Stored::Verified, 40, 41, true, 41},
      {"score equalled", higher, Stored::Verified, 40, 40, false, 40},
      {"score worse", higher, Stored::Verified, 40, 12, false, 40},
      {"first score", higher, Stored::None, 0, 7, true, 7},
      {"first game scored nothing", higher, Stored::None, 0, 0, false, std::nullopt},
      {"first game scored below nothing", higher, Stored::None, 0, -3, false, std::nullopt},
      {"tampered score is none", higher, Stored::Tampered, 900, 5, true, 5},
      {"time beaten", lower, Stored::Verified, 95, 94, true, 94},
      {"time equalled", lower, Stored::Verified, 95, 95, false, 95},
      {"time worse", lower, Stored::Verified, 95, 200, false, 95},
      {"first time", lower, Stored::None, 0, 300, true, 300},
      {"no wrong pair at all is a record", lower, Stored::None, 0, 0, true, 0},
      {"tampered time is none", lower, Stored::Tampered, 1, 300, true, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Several cases share a key, so whatever the previous case left is overwritten first. This
    // also creates the row for the Stored::None cases, which is why one row is expected even where
    // nothing is recorded.
    store_.setHashed(c.kind.key, 0, "");
    prepare(c.kind, c.stored, c.before);
    EXPECT_EQ(records_.recordIfBeaten(c.kind, c.result), c.beaten);
    EXPECT_EQ(records_.read(c.kind.key), c.after);
    EXPECT_EQ(store_.rowCount(c.kind.key), 1);
  }
}

TEST_F(PlayerRecordsTest, AValueMovedOntoAnotherRecordDoesNotVerify) {
  records_.recordIfBeaten(app::records::kRelaxScore, 250);
  const auto row = store_.getHashed(app::records::kRelaxScore.key);
  // Both the row and its hash must be present, because the next line dereferences them.
  ASSERT_TRUE(row && row->hash);
  store_.setHashed(app::records::kZenScore.key, 250, *row->hash);
  EXPECT_EQ(records_.read(app::records::kRelaxScore.key), 250);
  EXPECT_EQ(records_.read(app::records::kZenScore.key), std::nullopt);
  // Nor does the level progress hash of the same number.
  store_.setHashed(app::records::kZenScore.key, 250, hashes_.levelHash(250));
  EXPECT_EQ(records_.read(app::records::kZenScore.key), std::nullopt);
}

TEST_F(PlayerRecordsTest, CountsGoUpByOneAndATamperedCountStartsAgain) {
  const std::string games = app::records::duelGamesKey("versustime");
  EXPECT_EQ(games, "record_versustime_games");
  records_.count(games);
  records_.count(games);
  EXPECT_EQ(records_.read(games), 2);
  // Stores 50 with the hash of 49. The count therefore starts from none and becomes 1, not 51.
  store_.setHashed(games, 50, hashes_.recordHash(games, 49));
  records_.count(games);
  EXPECT_EQ(records_.read(games), 1);
}

// Two copies of the game on one data folder. This copy's write waits for disk
// space while the other copy stores a better result; when this one's write is
// made at last, it keeps the better of the two and counts both.
TEST(PlayerRecordsOfTwoCopies, AResultWrittenLateNeverUndoesTheOtherCopysBetterOne) {
  const RecordKind score{"record_test_score", Better::Higher};
  const RecordKind seconds{"record_test_seconds", Better::Lower};
  const std::string games = app::records::duelGamesKey("versusmistake");
  using Play = std::function<void(app::PlayerRecords&)>;
  const struct {
    const char* label;
    std::string key;
    Play here, there;
    int64_t after;
  } cases[] = {
      {"a best score", score.key, [&](auto& r) { r.recordIfBeaten(score, 20); },
       [&](auto& r) { r.recordIfBeaten(score, 50); }, 50},
      {"a best time", seconds.key, [&](auto& r) { r.recordIfBeaten(seconds, 90); },
       [&](auto& r) { r.recordIfBeaten(seconds, 40); }, 40},
      {"a worse result of the other copy", score.key, [&](auto& r) { r.recordIfBeaten(score, 70); },
       [&](auto& r) { r.recordIfBeaten(score, 50); }, 70},
      {"a count", games, [&](auto& r) { r.count(games); }, [&](auto& r) { r.count(games); }, 2},
  };
  const app::IntegrityHash hashes{app::Platform::Linux, recordKeys(), "dev"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    brind_test::TempDir dir;
    auto otherCopy = app::SettingsStore::open(dir.path(), 0);  // on the plain disk
    boards_test::FailingDisk disk;
    auto thisCopy = app::SettingsStore::open(dir.path(), 0);
    thisCopy.insertDefaultRows();
    app::PlayerRecords here(thisCopy, hashes), there(otherCopy, hashes);

    disk.failWrites(SQLITE_FULL);
    c.here(here);
    ASSERT_FALSE(thisCopy.allWritten());
    c.there(there);
    ASSERT_TRUE(otherCopy.allWritten());
    disk.heal();
    thisCopy.setSetting("nosound", 1);  // the next write brings the waiting one in
    ASSERT_TRUE(thisCopy.allWritten());

    EXPECT_EQ(there.read(c.key), c.after) << "in the file";
    EXPECT_EQ(here.read(c.key), c.after) << "as this copy reads it";
  }
}

}  // namespace
