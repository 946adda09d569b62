// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/marquell.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "app/app_context.h"
#include "app/startup.h"
#include "boards/support/failing_disk.h"
#include "engine/system_text.h"

namespace {

namespace fs = std::filesystem;
using online::DesktopAdKit;
using online::Marquell;
using Requests = std::vector<online::AdRequest>;

// Far above zero on purpose: a time of last show that was never stored reads as 0, so
// 1,800,000,000 - 0 exceeds the period and the first show is due.
constexpr int64_t kInstallTime = 1'800'000'000;

// A folder of its own per test and process, removed afterwards.
fs::path uniqueDir() {
  // Null outside a running test, so this may only be called from a fixture's constructor or a test
  // body.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterised tests have slashes in their names, as in Periods/PeriodTest, which would
  // otherwise turn into nested folders. The cast is needed because isalnum is undefined for
  // negative char values.
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  // The process id keeps test binaries that run at the same time out of each other's folders.
  auto dir = fs::temp_directory_path() / ("marquell_" + name + "_" + std::to_string(getpid()));
  // A run that crashed may have left a folder under a reused process id; its rows would make a
  // first launch look like a later one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One row of marquell.db as stored, read beside the module.
struct Row {
  std::optional<std::string> text;
  std::optional<int64_t> number;
  std::string hash;
  int rows = 0;
};

Row storedRow(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(engine::utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT text, \"int\", hash FROM settings WHERE var = ?", -1, &stmt,
                     nullptr);
  sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  Row row;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++row.rows;
    if (sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
      row.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    if (sqlite3_column_type(stmt, 1) != SQLITE_NULL) row.number = sqlite3_column_int64(stmt, 1);
    if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) {
      row.hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return row;
}

struct PostedForm {
  std::string url;
  engine::HttpHeaders headers;
  protocol::FormFields fields;
  engine::HttpListener listener;
};

// One install of the game: its documents folder, its clock and the network
// kit; each launch() is a fresh rotation over the same marquell.db.
class RotationTest : public testing::Test {
 protected:
  // The clock lambda reads now_ at each call, so a test moves time just by changing the member. It
  // counts seconds and is separate from the engine's own milliseconds.
  RotationTest() : dir_(uniqueDir()) {
    engine_.setWallClock([this] { return now_; });
  }
  ~RotationTest() override {
    // The rotation goes before its folder, and before the members its callbacks reach through
    // this.
    rotation_.reset();
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Marquell& launch(engine::Platform platform = engine::Platform::Linux) {
    rotation_.reset();
    kit_ = std::make_shared<DesktopAdKit>();
    online::MarquellOptions options;
    options.documentsDir = dir_;
    options.configServer = "http://127.0.0.1:9";
    options.platform = platform;
    options.appName = "Brindlewick HD";
    options.connections["appodeal"] = {"", "", "android-key", "ios-key"};
    options.appodeal = kit_;
    options.post = [this](const std::string& url, const engine::HttpHeaders& headers,
                          const protocol::FormFields& fields, engine::HttpListener listener) {
      posted_.push_back({url, headers, fields, std::move(listener)});
    };
    rotation_ = std::make_unique<Marquell>(engine_, std::move(options));
    return *rotation_;
  }
  // A launch whose init has run and whose configuration request is out.
  Marquell& launchAndInit(engine::Platform platform = engine::Platform::Linux) {
    launch(platform).init();
    engine_.advance(Marquell::kConfigRequestDelayMs + engine::Engine::kFrameMs);
    return *rotation_;
  }
  // The server's answer to the last configuration request.
  void answer(const std::string& body, bool noReply = false) {
    ASSERT_FALSE(posted_.empty());
    engine::HttpResponse reply;
    reply.isError = noReply;
    reply.status = noReply ? 0 : 200;
    reply.response = noReply ? "" : body;
    posted_.back().listener(reply);
  }
  // The sequence the server will have sent at the previous launch.
  void storeSequence(const std::string& body) { launch().write(Marquell::kSequenceKey, body); }
  std::vector<std::optional<std::string>> showEvery(int64_t seconds, int times) {
    std::vector<std::optional<std::string>> chosen;
    for (int i = 0; i < times; ++i) {
      chosen.push_back(rotation_->show(420));
      now_ += seconds;
    }
    return chosen;
  }
  int64_t stored(const std::string& key) { return rotation_->read(key).asNumber(); }
  fs::path file() const { return dir_ / "marquell.db"; }

  fs::path dir_;
  engine::Engine engine_;
  int64_t now_ = kInstallTime;
  std::shared_ptr<DesktopAdKit> kit_;
  std::vector<PostedForm> posted_;
  std::unique_ptr<Marquell> rotation_;
};

using Chosen = std::vector<std::optional<std::string>>;

// The index is the place of the next entry in the sequence, where entry 0 is the period. With the
// built-in "300", "appodeal" the missing index 0 becomes 1, entry 1 is chosen and 2 is stored; 2
// lies past the end, so the following show wraps to 1.
TEST_F(RotationTest, FirstShowAfterInstallChoosesTheFirstNetworkAndStoresItsPlace) {
  Marquell& rotation = launchAndInit();
  EXPECT_EQ(rotation.show(420), "appodeal");
  EXPECT_EQ(stored("index"), 2);
  EXPECT_EQ(stored("lastshow"), kInstallTime);
  // Nothing was ready, so the kit only starts loading an interstitial.
  EXPECT_EQ(
      kit_->requests(),
      (Requests{{"start", "ios-key"}, {"isReady", "interstitial"}, {"load", "interstitial"}}));
}

// A full disk at an interstitial: the advertisement still shows, the stored
// place and time stay as they were, and the next show once there is room
// stores its own.
TEST_F(RotationTest, AShowOnAFullDiskStillChoosesItsNetworkAndStoresNothing) {
  boards_test::FailingDisk disk;
  Marquell& rotation = launchAndInit();
  // Writes begin to fail only after init, so the failure hits what the show itself stores.
  disk.failWrites(SQLITE_FULL);
  EXPECT_EQ(rotation.show(420), "appodeal");
  EXPECT_EQ(stored("index"), 0);
  EXPECT_EQ(stored("lastshow"), 0);
  disk.heal();
  // Since lastshow is still 0 the show would be due anyway; 421 seconds also gives it a time
  // different from the failed one, so the last check proves a new write.
  now_ += 421;
  EXPECT_EQ(rotation.show(420), "appodeal");
  EXPECT_EQ(stored("index"), 2);
  EXPECT_EQ(stored("lastshow"), now_);
}

TEST_F(RotationTest, TheStoredPlaceIsOneRowPerKeyMarkedAsInsertedOrUpdated) {
  // Choosing and storing work without init; only the network needs it.
  launch().show(420);
  const Row inserted = storedRow(file(), "lastshow");
  // 301 is the first second past the built-in 300, so this show is due and writes the same key
  // again.
  now_ += 301;
  rotation_->show(420);
  const Row updated = storedRow(file(), "lastshow");
  EXPECT_EQ(updated.rows, 1);
  EXPECT_EQ(updated.number, kInstallTime + 301);
  EXPECT_EQ(updated.text, std::nullopt);
  // The hash column holds an eight-character mark that differs between a row's first insert and a
  // later update, so comparing the two shows which path wrote it.
  EXPECT_EQ(inserted.hash.size(), 8u);
  EXPECT_EQ(updated.hash.size(), 8u);
  EXPECT_NE(inserted.hash, updated.hash);
}

TEST_F(RotationTest, ReadingAndWritingKeepTheKindOfValueLastWritten) {
  Marquell& rotation = launch();
  EXPECT_EQ(rotation.read("absent"), 0);
  rotation.write("key", 17);
  EXPECT_EQ(rotation.read("key"), 17);
  rotation.write("key", "text value");
  EXPECT_EQ(rotation.read("key"), "text value");
  // Going back from text to a number must leave no old text in the row that a read could prefer.
  rotation.write("key", 5);
  EXPECT_EQ(rotation.read("key"), 5);
  EXPECT_EQ(storedRow(file(), "key").rows, 1);
  // Keys and values are data, never part of the statement.
  rotation.write("k'); DROP TABLE settings; --", "v'\"");
  EXPECT_EQ(rotation.read("k'); DROP TABLE settings; --"), "v'\"");
  // Reading the earlier key again shows that the table survived and that the quoted key did not
  // touch other rows.
  EXPECT_EQ(rotation.read("key"), 5);
}

struct PeriodCase {
  const char* name;
  int period;     // given to the second show
  int64_t later;  // seconds after the first show
  bool choosesAgain;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const PeriodCase& c, std::ostream* os) {
  *os << c.name;
}

class PeriodTest : public RotationTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTest, SecondShowWaitsForThePeriod) {
  const PeriodCase& c = GetParam();
  launch().show(420);
  // The later offset may be negative, which puts the clock before the stored time of the last
  // show.
  now_ += c.later;
  const auto chosen = rotation_->show(c.period);
  if (c.choosesAgain) {
    EXPECT_EQ(chosen, "appodeal");
    EXPECT_EQ(stored("lastshow"), now_);
  } else {
    // "none" means not due yet, unlike an empty optional, which means a due turn found no entry. A
    // show that is not due leaves both stored values as the first show wrote them.
    EXPECT_EQ(chosen, "none");
    EXPECT_EQ(stored("lastshow"), kInstallTime);
    EXPECT_EQ(stored("index"), 2);
  }
}

// The pairs sit on the edges: 300 of 300 seconds still waits and 301 does not. A given 60 is due
// after 61, while a given 61 still waits at 299, which proves that 300 took its place. A clock set
// back gives -1000 elapsed, so nothing is due.
INSTANTIATE_TEST_SUITE_P(Periods, PeriodTest,
                         testing::Values(PeriodCase{"Configured299", 420, 299, false},
                                         PeriodCase{"ConfiguredExactly300", 420, 300, false},
                                         PeriodCase{"Configured301", 420, 301, true},
                                         PeriodCase{"Given30Waits", 30, 30, false},
                                         PeriodCase{"Given30RunsOut", 30, 31, true},
                                         PeriodCase{"Given60IsKept", 60, 61, true},
                                         PeriodCase{"Given61IsTheConfigured", 61, 299, false},
                                         PeriodCase{"ClockBackwards", 420, -1000, false}),
                         [](const testing::TestParamInfo<PeriodCase>& info) {
                           return info.param.name;
                         });

TEST_F(RotationTest, ThePeriodRunsAcrossRestarts) {
  launch().show(420);
  now_ += 200;
  EXPECT_EQ(launch().show(420), "none");
  // 200 + 101 = 301 seconds since the real show. Had the refused show in between restarted the
  // period, only 101 would have passed and this launch would answer "none" too.
  now_ += 101;
  EXPECT_EQ(launch().show(420), "appodeal");
}

TEST_F(RotationTest, SuccessiveEligibleShowsRotateThroughTheNetworks) {
  storeSequence(R"(["300","appodeal","appodeal_video"])");
  launchAndInit();
  // Five turns walk the entries 1, 2, 1, 2, 1. On its first turn a type is not ready and is only
  // loaded; on its second it is shown, which uses it up, so the fifth turn has to load the
  // interstitial again.
  EXPECT_EQ(showEvery(301, 5),
            (Chosen{"appodeal", "appodeal_video", "appodeal", "appodeal_video", "appodeal"}));
  // A type that finished loading at one turn is shown at its next turn.
  EXPECT_EQ(kit_->requests(), (Requests{{"start", "ios-key"},
                                        {"isReady", "interstitial"},
                                        {"load", "interstitial"},
                                        {"isReady", "video"},
                                        {"load", "video"},
                                        {"isReady", "interstitial"},
                                        {"show", "interstitial"},
                                        {"isReady", "video"},
                                        {"show", "video"},
                                        {"isReady", "interstitial"},
                                        {"load", "interstitial"}}));
}

TEST_F(RotationTest, AStoredPlaceBeyondTheSequenceStartsAgainAtTheFirstNetwork) {
  storeSequence(R"(["300","appodeal","appodeal_video"])");
  // Writing after the launch is enough, because show() takes the place from the database. The
  // sequence has entries 0 to 2, so 5 is outside it and counts as 1.
  launchAndInit().write("index", 5);
  EXPECT_EQ(rotation_->show(420), "appodeal");
  EXPECT_EQ(stored("index"), 2);
}

TEST_F(RotationTest, ADamagedPlaceBelowTheNetworksStartsAtTheFirstNetwork) {
  // A negative place would index before the sequence; like 0, it is taken as entry 1.
  launch().write("index", -7);
  EXPECT_EQ(rotation_->show(420), "appodeal");
  EXPECT_EQ(stored("index"), 2);
}

TEST_F(RotationTest, ADamagedTimeOfTheLastShowFarInThePastMakesAShowDue) {
  // The distance from the lowest 64-bit value to a present-day time does not fit in 64 bits. If it
  // wrapped to a negative number, the show would wait instead of being due.
  launch().write("lastshow", std::numeric_limits<int64_t>::min());
  EXPECT_EQ(rotation_->show(420), "appodeal");
  EXPECT_EQ(stored("lastshow"), now_);
}

TEST_F(RotationTest, ASequenceWithOnlyThePeriodChoosesNothing) {
  storeSequence(R"(["300"])");
  launchAndInit();
  // Entry 1 does not exist, so a due show gives an empty optional, yet the place still moves on to
  // 2. The second show wraps back to 1 and finds nothing again.
  EXPECT_EQ(showEvery(301, 2), (Chosen{std::nullopt, std::nullopt}));
  EXPECT_EQ(stored("index"), 2);
  EXPECT_EQ(kit_->requests(), Requests{});  // no network in the sequence, none started
}

// A forced show replaces the period of 300 by one second under the same strict comparison: 1
// second elapsed waits, 2 seconds is due.
TEST_F(RotationTest, AForcedRewardedVideoIsChosenAfterOneSecondAndMovesNothing) {
  launchAndInit().show(420);
  // Drops the start and the first interstitial requests, leaving only what the forced video asks.
  kit_->clearRequests();
  now_ += 1;
  EXPECT_EQ(rotation_->show(420, "appodeal_rewarded"), "none");
  now_ += 1;
  EXPECT_EQ(rotation_->show(420, "appodeal_rewarded"), "appodeal_rewarded");
  // Unmoved values matter here: a player's rewarded video must not cost the sequence a turn or
  // push back the next ordinary show.
  EXPECT_EQ(stored("index"), 2);
  EXPECT_EQ(stored("lastshow"), kInstallTime);
  EXPECT_EQ(kit_->requests(), (Requests{{"isReady", "rewardedVideo"}, {"load", "rewardedVideo"}}));
  // The rotation's own period still counts from the last real show.
  EXPECT_EQ(rotation_->show(420), "none");
}

struct ForcedCase {
  const char* forced;
  std::optional<std::string> chosen;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const ForcedCase& c, std::ostream* os) {
  *os << c.forced;
}

class ForcedTest : public RotationTest, public testing::WithParamInterface<ForcedCase> {};

// After the first show the place is 2, so the sequence's own choice is "appodeal_video". A forced
// name outside the accepted kinds falls back to that entry, but still gets the one-second wait: 2
// seconds would not be enough for the period of 300. In both cases the place stays 2, where an
// ordinary show would have stored 3.
TEST_P(ForcedTest, OnlyTheRewardedAndVideoKindsReplaceTheSequencesChoice) {
  storeSequence(R"(["300","appodeal","appodeal_video"])");
  launchAndInit().show(420);
  now_ += 2;
  EXPECT_EQ(rotation_->show(420, std::string(GetParam().forced)), GetParam().chosen);
  EXPECT_EQ(stored("index"), 2);
}

INSTANTIATE_TEST_SUITE_P(Forced, ForcedTest,
                         testing::Values(ForcedCase{"fuse_video", "fuse_video"},
                                         ForcedCase{"applovin_video", "applovin_video"},
                                         ForcedCase{"appodeal_rewarded", "appodeal_rewarded"},
                                         ForcedCase{"appodeal", "appodeal_video"},
                                         ForcedCase{"chartboost", "appodeal_video"}),
                         testing::PrintToStringParamName());

// With no place stored yet, even a forced show writes 2. The time stays 0, so the ordinary show
// right after it is due without the clock moving, and it wraps from 2 to entry 1.
TEST_F(RotationTest, AForcedFirstShowStoresTheFirstPlaceButNotTheTime) {
  launch();
  EXPECT_EQ(rotation_->show(420, "chartboost"), "appodeal");
  EXPECT_EQ(stored("index"), 2);
  EXPECT_EQ(stored("lastshow"), 0);
  EXPECT_EQ(rotation_->show(420), "appodeal");  // the period has still run out
}

// The choice does not depend on the network being started, but the kit hears nothing until init
// has started it.
TEST_F(RotationTest, BeforeInitNoNetworkIsAsked) {
  EXPECT_EQ(launch().show(420), "appodeal");
  EXPECT_EQ(kit_->requests(), Requests{});
}

TEST_F(RotationTest, TheLayerIsRememberedWhenGiven) {
  auto layer = std::make_shared<engine::Group>();
  launch().show(420, std::nullopt, "zone", layer);
  // 10 seconds is well inside the period, so the second call leaves early; even then it must not
  // replace the layer with its empty default.
  now_ += 10;
  rotation_->show(420);  // none due, and no layer given: the first stays
  EXPECT_EQ(rotation_->layer(), layer);
}

struct StartCase {
  const char* name;
  const char* sequence;
  engine::Platform platform;
  Requests started;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class NetworkStartTest : public RotationTest, public testing::WithParamInterface<StartCase> {};

TEST_P(NetworkStartTest, InitStartsTheNetworkOnceWithThePlatformsKey) {
  // This launches a rotation without init, which asks nothing of the network; the launch on the
  // next line then has its own kit.
  storeSequence(GetParam().sequence);
  launchAndInit(GetParam().platform);
  EXPECT_EQ(kit_->requests(), GetParam().started);
  // The mode is checked only where the network was started; the last case never starts it.
  if (kit_->started()) {
    EXPECT_EQ(kit_->testMode(), false);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NetworkStartTest,
    testing::Values(
        StartCase{"Android",
                  R"(["300","appodeal"])",
                  engine::Platform::Android,
                  {{"start", "android-key"}}},
        StartCase{"IOS", R"(["300","appodeal"])", engine::Platform::IOS, {{"start", "ios-key"}}},
        StartCase{"WindowsTakesTheIOSKey",
                  R"(["300","dummy","appodeal_video","appodeal_random"])",
                  engine::Platform::Windows,
                  {{"start", "ios-key"}}},
        StartCase{"NoNetworkToStart",
                  R"(["300","appodeal_rewarded","chartboost"])",
                  engine::Platform::Android,
                  {}}),
    testing::PrintToStringParamName());

// The rewarded entry is chosen and returned, but since it does not cause a start, the kit is not
// even asked whether a video is ready. With "appodeal" in the sequence the same kind does reach
// the kit.
TEST_F(RotationTest, ARewardedVideoAsksNothingOfANetworkNeverStarted) {
  storeSequence(R"(["300","appodeal_rewarded"])");
  launchAndInit();
  EXPECT_EQ(rotation_->show(420), "appodeal_rewarded");
  EXPECT_EQ(kit_->requests(), Requests{});
}

TEST_F(RotationTest, OtherNetworksAreChosenButAskNothing) {
  storeSequence(R"(["300","appodeal","chartboost","dummy","unknown"])");
  launchAndInit();
  kit_->clearRequests();
  // Four due turns walk the entries 1 to 4, and only the first belongs to the kit. Unknown names
  // are passed through unchanged for the caller.
  EXPECT_EQ(showEvery(301, 4), (Chosen{"appodeal", "chartboost", "dummy", "unknown"}));
  EXPECT_EQ(kit_->requests(), (Requests{{"isReady", "interstitial"}, {"load", "interstitial"}}));
}

TEST_F(RotationTest, ARandomTurnAsksForEitherTypeWithTheEnginesRandomSource) {
  storeSequence(R"(["300","appodeal_random"])");
  launchAndInit();
  kit_->clearRequests();
  // Seeding after init keeps draws made during the launch from shifting the choices, which the
  // replay below relies on.
  engine_.random().seed(7);
  showEvery(301, 40);
  std::map<std::string, int> asked;
  for (const auto& request : kit_->requests()) {
    // Each turn asks about readiness once, so this counts turns per type; loads and shows would
    // count some turns twice.
    if (request.operation == "isReady") ++asked[request.argument];
  }
  // Has to come before the lookups below, because operator[] would add a missing type and make the
  // size 2 by itself.
  EXPECT_EQ(asked.size(), 2u);
  // About 20 of the 40 turns are expected for each type, so more than 8 leaves wide room for
  // chance.
  EXPECT_GT(asked["interstitial"], 8);
  EXPECT_GT(asked["video"], 8);

  // The same seed replays the same choices.
  const Requests first = kit_->requests();
  // The first log was copied because launching replaces the kit. A new kit also forgets what had
  // been loaded, so the second run starts from the same state as the first.
  storeSequence(R"(["300","appodeal_random"])");
  launchAndInit();
  kit_->clearRequests();
  engine_.random().seed(7);
  showEvery(301, 40);
  EXPECT_EQ(kit_->requests(), first);
}

// Not at init itself, but within the first frame after it (a frame is 1000/60 ms).
TEST_F(RotationTest, TheConfigurationRequestGoesOutJustAfterInit) {
  launch().init();
  EXPECT_TRUE(posted_.empty());
  engine_.runFrame();
  ASSERT_EQ(posted_.size(), 1u);
  EXPECT_EQ(posted_[0].url, "http://127.0.0.1:9/marquell.php");
  EXPECT_EQ(posted_[0].fields, (protocol::FormFields{
                                   {"is_full", "1"},
                                   {"app_name", "Brindlewick HD Linux v3"},
                                   {"version", "3"},
                               }));
}

TEST_F(RotationTest, ASequenceFromTheServerTakesEffectAtTheNextLaunch) {
  launchAndInit();
  answer(R"(["30","appodeal_video","appodeal"])");
  // The answer reaches the database at once, while the running rotation keeps the sequence it was
  // launched with.
  EXPECT_EQ(rotation_->read(Marquell::kSequenceKey), R"(["30","appodeal_video","appodeal"])");
  EXPECT_EQ(rotation_->sequence(), (std::vector<std::string>{"300", "appodeal"}));
  // 31 seconds would be enough for the new period of 30 but not for the 300 still in force, hence
  // "none".
  EXPECT_EQ(showEvery(31, 2), (Chosen{"appodeal", "none"}));

  // The last real show is 62 seconds back by now; 300 more makes 362, so the first show of the
  // next launch is due.
  now_ += 300;
  launchAndInit();
  EXPECT_EQ(rotation_->sequence(), (std::vector<std::string>{"30", "appodeal_video", "appodeal"}));
  // index 2 was stored, so this launch goes on at the third entry, then wraps.
  EXPECT_EQ(showEvery(31, 3), (Chosen{"appodeal", "appodeal_video", "appodeal"}));
}

TEST_F(RotationTest, AnAnswerThatIsNoSequenceIsStoredAndIgnoredNextLaunch) {
  const std::vector<std::string> bodies{"",
                                        "[]",
                                        "<html><body>502 Bad Gateway</body></html>",
                                        R"({"sequence":["30","appodeal_video"]})",
                                        R"("30")",
                                        R"(["30","appodeal_video")"};
  for (const auto& body : bodies) {
    // All rounds share one database, so from the second round on, the first launch also starts
    // from the previous round's bad body.
    SCOPED_TRACE(body);
    launchAndInit();
    answer(body);
    EXPECT_EQ(rotation_->read(Marquell::kSequenceKey).asText(), body);
    // The text was stored as it came, so it is this launch that has to reject it and fall back to
    // the built-in sequence.
    launchAndInit();
    EXPECT_EQ(rotation_->sequence(), (std::vector<std::string>{"300", "appodeal"}));
  }
}

TEST_F(RotationTest, NoAnswerKeepsTheStoredSequence) {
  storeSequence(R"(["300","appodeal_video"])");
  launchAndInit();
  // A failed request must not write its empty body over the stored sequence.
  answer("", /*noReply=*/true);
  EXPECT_EQ(rotation_->read(Marquell::kSequenceKey), R"(["300","appodeal_video"])");
}

TEST_F(RotationTest, APeriodThatIsNotANumberCountsAsTheBuiltInOne) {
  // Numbers sent as numbers are read as their text; anything else as no period.
  const std::vector<std::pair<std::string, int64_t>> cases{
      {R"([120,"appodeal"])", 120}, {R"(["soon","appodeal"])", 300}, {R"([null,"appodeal"])", 300}};
  for (const auto& [body, period] : cases) {
    SCOPED_TRACE(body);
    storeSequence(body);
    // Setting the last show to the present makes each round count from here, whatever the round
    // before stored.
    launchAndInit().write("lastshow", now_);
    // Exactly the period has passed, which still waits; one second more is due. For 120 that means
    // "none" at 120 and a show at 121. The 420 passed to show() is above 60, so the sequence's
    // period decides.
    now_ += period;
    EXPECT_EQ(rotation_->show(420), "none");
    now_ += 1;
    EXPECT_EQ(rotation_->show(420), "appodeal");
  }
}

TEST_F(RotationTest, APeriodTooLargeToHoldIsNeverDue) {
  // Beyond the 64-bit range of seconds, written as a number or as text.
  const std::vector<std::string> bodies{
      R"([1e300,"appodeal"])", R"(["9300000000000000000","appodeal"])",
      R"(["9223372036854775808","appodeal"])", R"(["1e19","appodeal"])"};
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    storeSequence(body);
    // The texts include 9223372036854775808, one more than the largest 64-bit value, where a
    // wrapped conversion would turn negative and make each show due.
    launchAndInit().write("lastshow", now_);
    // A hundred years is 3,153,600,000 seconds. The product starts from an int64_t because it
    // would overflow a 32-bit int.
    now_ += int64_t{100} * 365 * 24 * 3600;
    EXPECT_EQ(rotation_->show(420), "none");
  }
}

TEST_F(RotationTest, APeriodBelowTheRangeIsAlwaysDue) {
  storeSequence(R"([-1e300,"appodeal"])");
  launchAndInit().write("lastshow", now_);
  // No time at all has passed since the last show. A period of 0 would still wait, as 0 is not
  // more than 0, so the value has to stay negative.
  EXPECT_EQ(rotation_->show(420), "appodeal");
}

TEST_F(RotationTest, AFileThatIsNoDatabaseIsReplacedByAFreshOne) {
  {
    // The inner scope closes the stream, so the garbage is on disk before the rotation opens the
    // file.
    std::ofstream garbage(file(), std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  EXPECT_EQ(launch().show(420), "appodeal");
  // Reading the place back shows that the replacement is a working database and not only that
  // show() survived.
  EXPECT_EQ(stored("index"), 2);
}

// The real HTTP client against a loopback server: what the request carries
// on the wire, and the body kept as it came.
TEST(RotationRequestTest, TheRequestCarriesItsHeadersAndFormAndTheBodyIsKept) {
  const fs::path dir = uniqueDir();
  struct Seen {
    std::string path, body, userAgent, contentType, language;
  };
  std::mutex mutex;
  std::optional<Seen> seen;
  httplib::Server server;
  server.Post("/marquell.php", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a thread of the server, while seen belongs to the test.
    std::lock_guard lock(mutex);
    seen = Seen{req.path, req.body, req.get_header_value("User-Agent"),
                req.get_header_value("Content-Type"), req.get_header_value("Accept-Language")};
    res.status = 500;  // an error page is still an answer
    res.set_content(R"(["120","appodeal_video"])", "application/json");
  });
  // Binding before the thread starts makes the port known in time for the address given to the
  // rotation.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  engine::Engine engine;
  {
    online::MarquellOptions options;
    options.documentsDir = dir;
    options.configServer = "http://127.0.0.1:" + std::to_string(port);
    options.platform = engine::Platform::Android;
    options.appName = "Brindlewick HD";
    // No post function is set in these options, so the request goes through the module's own HTTP
    // client.
    Marquell rotation(engine, std::move(options));
    rotation.init();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The key reads as 0 until a body is stored. The deadline turns a lost answer into a failed
    // check instead of an endless loop.
    while (rotation.read(Marquell::kSequenceKey) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      // Running frames lets the delayed request go out and its answer be handled; the short sleep
      // leaves the server and the client time to work.
      engine.runFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(rotation.read(Marquell::kSequenceKey), R"(["120","appodeal_video"])");
  }
  // Stopping ends the listening loop; joining first would wait for ever. After the join no handler
  // can run, so seen is read below without the lock.
  server.stop();
  serving.join();
  // Placed after the join because a failed assertion returns at once, and destroying a thread that
  // is still joinable ends the program.
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->path, "/marquell.php");
  // Spaces travel as %20, not as the plus sign that form encoding also allows.
  EXPECT_EQ(seen->body, "is_full=1&app_name=Brindlewick%20HD%20Android%20v3&version=3");
  EXPECT_EQ(seen->userAgent, "Vennacott Network Agent/1.00");
  EXPECT_EQ(seen->contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen->language, "en-US");
  fs::remove_all(dir);
}

// The shipped service settings hold the networks' values in the forms each
// network issues them.
TEST(RotationSettingsTest, ShippedNetworkValuesHaveTheirNetworksForms) {
  const auto config =
      protocol::ServiceConfig::load(fs::path(BRIND_RESOURCE_DIR) / "config" / "services.ini",
                                    [](const std::string&) { return std::nullopt; });
  const online::Connections record = online::marquell_settings::connections(config);
  const std::regex hex48("[0-9a-f]{48}"), hex24("[0-9a-f]{24}"), hex40("[0-9a-f]{40}"),
      uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const auto& appodeal = record.at("appodeal");
  EXPECT_TRUE(std::regex_match(appodeal.key_android, hex48));
  EXPECT_TRUE(std::regex_match(appodeal.key_ios, hex48));
  const auto& chartboost = record.at("chartboost");
  for (const auto* id : {&chartboost.id_android, &chartboost.id_ios}) {
    EXPECT_TRUE(std::regex_match(*id, hex24)) << *id;
  }
  for (const auto* key : {&chartboost.key_android, &chartboost.key_ios}) {
    EXPECT_TRUE(std::regex_match(*key, hex40)) << *key;
  }
  const auto& adbuddiz = record.at("adbuddiz");
  EXPECT_EQ(adbuddiz.id_android + adbuddiz.id_ios, "");
  EXPECT_TRUE(std::regex_match(adbuddiz.key_android, uuid));
  EXPECT_TRUE(std::regex_match(adbuddiz.key_ios, uuid));
  const auto& fuse = record.at("fuse");
  EXPECT_TRUE(std::regex_match(fuse.id_android, uuid));
  EXPECT_TRUE(std::regex_match(fuse.id_ios, uuid));
  EXPECT_EQ(fuse.key_android, fuse.id_android);
  EXPECT_EQ(fuse.key_ios, fuse.id_ios);
  EXPECT_NE(fuse.id_android, fuse.id_ios);
  EXPECT_EQ(online::marquell_settings::sequence(), (std::vector<std::string>{"300", "appodeal"}));
}

// Start-up's hooks as the game binary fills them.
class RotationHooksTest : public testing::Test {
 protected:
  RotationHooksTest() : dir_(uniqueDir()) {
    engine_.setWallClock([] { return kInstallTime; });
    ctx_.services.engine = &engine_;
    ctx_.services.resourceDir = BRIND_RESOURCE_DIR;
    ctx_.services.documentsDir = dir_.string();
    online::installAdRotation(hooks_);
  }
  ~RotationHooksTest() override {
    hooks_ = {};
    fs::remove_all(dir_);
  }

  fs::path dir_;
  engine::Engine engine_;
  app::AppContext ctx_;
  app::StartupHooks hooks_;
};

TEST_F(RotationHooksTest, ShowAdvertisementRunsTheRotationInTheDocumentsDirectory) {
  // Stops before an unfilled hook is called.
  ASSERT_TRUE(hooks_.loadAdRotation && hooks_.initAdRotation && hooks_.showAdvertisement);
  hooks_.loadAdRotation(ctx_);
  hooks_.showAdvertisement(420);
  // Reads the file directly, since the rotation behind the hooks is out of the test's reach. The
  // init hook was not run, and the place is stored all the same.
  EXPECT_EQ(storedRow(dir_ / "marquell.db", "index").number, 2);
  EXPECT_EQ(storedRow(dir_ / "marquell.db", "lastshow").number, kInstallTime);
}

TEST_F(RotationHooksTest, ADocumentsDirectoryThatCannotHoldTheDatabaseLeavesTheGameWithoutAds) {
  std::ofstream(dir_ / "not_a_folder") << "x";
  ctx_.services.documentsDir = (dir_ / "not_a_folder").string();
  EXPECT_NO_THROW(hooks_.loadAdRotation(ctx_));
  EXPECT_NO_THROW(hooks_.initAdRotation(ctx_));
  EXPECT_NO_THROW(hooks_.showAdvertisement(420));
}

TEST(RotationAppNameTest, TheServerKnowsTheGameByNamePlatformAndVersion) {
  // The platform's part is a short name of its own, such as "Win" for Windows, so it cannot be
  // derived from the enumerator.
  const std::vector<std::pair<engine::Platform, std::string>> cases{
      {engine::Platform::Android, "Brindlewick HD Android v3"},
      {engine::Platform::IOS, "Brindlewick HD iOS v3"},
      {engine::Platform::Windows, "Brindlewick HD Win v3"}};
  for (const auto& [platform, name] : cases) {
    EXPECT_EQ(online::configAppName("Brindlewick HD", platform), name);
  }
}

}  // namespace
