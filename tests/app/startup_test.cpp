// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/global_operations.h"
#include "app/integrity_hash.h"
#include "app/l10n.h"
#include "app/sqlite_util.h"
#include "app/support/game_fixture.h"
#include "boards/support/failing_disk.h"
#include "protocol/digest.h"
#include "tinkerloom/support/extended_objects.h"

namespace {

using brind_test::GameInstall;
using brind_test::LaunchedGame;

class StartupTest : public ::testing::Test {
 protected:
  // A launch on the same install, as the next start of the game.
  std::unique_ptr<LaunchedGame> launch(
      const std::function<void(app::StartupOptions&)>& adjust = {}) {
    auto game = std::make_unique<LaunchedGame>(install_, 1366, 768, app::SceneRegistry{}, adjust);
    game->game->start();
    return game;
  }

  // Writes rows as an earlier launch would have left them.
  void seed(const std::vector<std::pair<std::string, app::SettingValue>>& values) {
    // The store is local and gone when seed() returns, so the launch that follows opens the file
    // by itself.
    auto store = app::SettingsStore::open(install_.data, 1700000000);
    for (const auto& [key, value] : values) store.setSetting(key, value);
  }

  static std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk, which the comparison with the damaged file
    // relies on. A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Changes to the device or the files have to be made before launch(), since start-up takes its
  // values from them.
  GameInstall install_;
};

struct DefaultRow {
  const char* key;
  app::SettingValue value;
};

TEST_F(StartupTest, AFreshInstallGetsEachDefaultRowOnceAcrossLaunches) {
  const DefaultRow expected[] = {
      {"nosound", 0},
      {"nomusic", 0},
      {"current_level", 0},
      {"played_games", 0},
      {"current_style", 1},
      {"button_style", 1},
      {"user_id", 0},
      {"selected_country", "RU"},
      {"session_game_played", 0},
  };
  for (int launchNumber = 1; launchNumber <= 2; ++launchNumber) {
    SCOPED_TRACE(launchNumber);
    auto game = launch();
    auto& store = game->game->settings();
    for (const auto& row : expected) {
      SCOPED_TRACE(row.key);
      EXPECT_EQ(store.rowCount(row.key), 1);
      EXPECT_EQ(store.getSetting(row.key), row.value);
    }
    EXPECT_EQ(game->ctx().services.userID, 0);
  }
}

TEST_F(StartupTest, ARelaunchKeepsWhatThePlayerHadButResetsTheSessionFlag) {
  seed({{"nosound", 1},
        {"played_games", 5},
        {"selected_country", "DE"},
        {"user_id", 4242},
        {"session_game_played", 1}});
  auto game = launch();  // the device now reports RU
  auto& store = game->game->settings();
  EXPECT_EQ(store.getSetting("nosound"), 1);
  EXPECT_EQ(store.getSetting("played_games"), 5);
  EXPECT_EQ(store.getSetting("selected_country"), "DE");
  EXPECT_EQ(store.getSetting("session_game_played"), 0);
  EXPECT_EQ(game->ctx().services.userID, 4242);
  EXPECT_EQ(store.rowCount("user_id"), 1);
}

TEST_F(StartupTest, WithoutALocaleCountryTheCountryIsStoredAsUnknown) {
  install_.device.country = "";  // the locale names no region
  auto game = launch();
  EXPECT_EQ(game->game->settings().getSetting("selected_country"), "Unknown");
}

TEST_F(StartupTest, LanguageAndTextsComeFromTheDevice) {
  install_.device.language = "en-GB";
  auto game = launch();
  EXPECT_EQ(game->ctx().services.lang, "en");
  EXPECT_EQ(game->ctx().services.text("menu"), "Menu");
}

// The device reports Russian; the settings window may have stored another
// choice, and --language (languageGiven) wins over it for one run.
TEST_F(StartupTest, ALanguageChosenInTheSettingsWinsOverTheDeviceButNotOverTheCommandLine) {
  struct Case {
    const char* stored;  // nullptr: no row
    bool given;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, false, "ru"}, {"en", false, "en"}, {"ru", false, "ru"},
      {"en", true, "ru"},     {"de", false, "ru"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + (c.given ? " given" : ""));
    GameInstall install;
    if (c.stored) {
      auto store = app::SettingsStore::open(install.data, 1700000000);
      store.setSetting(app::kLanguageSetting, c.stored);
    }
    LaunchedGame game(install, 1366, 768, app::SceneRegistry{},
                      [&](app::StartupOptions& options) { options.languageGiven = c.given; });
    game.game->start();
    EXPECT_EQ(game.ctx().services.lang, c.expected);
    EXPECT_EQ(game.ctx().services.text("menu"), std::string(c.expected) == "ru" ? "Меню" : "Menu");
    EXPECT_EQ(game.ui.windowTitle(),
              std::string(c.expected) == "ru" ? "Бриндлвик HD" : "Brindlewick HD");
    if (c.stored) {
      EXPECT_EQ(game.game->settings().getSetting(app::kLanguageSetting), c.stored);
    }
  }
}

TEST_F(StartupTest, ChoosingALanguageChangesTheSharedTextsAtOnceAndIsStored) {
  auto game = launch();
  const auto* table = game->ctx().services.translation;
  app::chooseLanguage(game->ctx(), "en");
  EXPECT_EQ(game->ctx().services.lang, "en");
  EXPECT_EQ(game->ctx().services.translation, table) << "the same table, its texts replaced";
  EXPECT_EQ(table->at("menu"), "Menu");
  EXPECT_EQ(table->at("lang"), "en");
  EXPECT_EQ(table->at("country_lang"), "RU") << "the country stays the device's";
  EXPECT_EQ(game->game->settings().getSetting(app::kLanguageSetting), "en");
  EXPECT_EQ(game->ui.windowTitle(), "Brindlewick HD") << "the title bar follows";
  game.reset();
  EXPECT_EQ(launch()->ctx().services.lang, "en") << "the next start speaks it too";
}

// The first start plays the whole intro whatever the player presses; every
// later start ends it at a key, a click or a tap, and goes on to the menu.
TEST_F(StartupTest, TheIntroCanBeSkippedFromTheSecondStartOn) {
  {
    auto first = launch();
    ASSERT_NE(first->game->intro(), nullptr);
    first->engine.advance(500);
    first->engine.injectKey("escape");
    first->engine.injectTap(683, 384);
    first->engine.advance(100);
    EXPECT_NE(first->game->intro(), nullptr) << "the first intro plays whole";
    first->engine.advance(6000);
    EXPECT_EQ(first->game->intro(), nullptr);
  }
  struct Case {
    const char* how;
    std::function<void(engine::Engine&)> act;
    bool skips;
  };
  const Case cases[] = {
      {"a key", [](engine::Engine& e) { e.injectKey("space"); }, true},
      {"a tap", [](engine::Engine& e) { e.injectTap(200, 600); }, true},
      {"the full-screen key", [](engine::Engine& e) { e.injectKey("f11"); }, false},
      {"a modifier alone", [](engine::Engine& e) { e.injectKey("leftshift"); }, false},
      {"a key let go", [](engine::Engine& e) { e.injectKey("space", false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto game = launch();
    game->engine.advance(500);
    c.act(game->engine);
    game->engine.advance(100);
    EXPECT_EQ(game->game->intro() == nullptr, c.skips);
    if (c.skips) {
      game->engine.advance(100);  // the scene change runs its 50 ms step
      EXPECT_EQ(game->game->scenes().currentName(), "menu");
    }
  }
}

struct ScreenCase {
  int pixelWidth, pixelHeight;
  const char* graphicsX2;
  // Expected width in game units, where the height is fixed at 768: 768 * pixelWidth /
  // pixelHeight. A window of 960 by 640 gives 768 * 960 / 640 = 1152.
  double width;
};

TEST_F(StartupTest, ScreenValuesFollowTheWindow) {
  const ScreenCase cases[] = {
      {960, 640, "", 1152},
      {961, 640, "@2x", 768.0 * 961 / 640},
      {1024, 768, "@2x", 1024},
      {2048, 1536, "@2x", 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelWidth);
    LaunchedGame game(install_, c.pixelWidth, c.pixelHeight);
    game.game->start();
    const auto& ctx = game.ctx();
    EXPECT_EQ(ctx.layout.graphicsX2, c.graphicsX2);
    EXPECT_DOUBLE_EQ(ctx.layout.width, c.width);
    EXPECT_DOUBLE_EQ(ctx.layout.height, 768);
    EXPECT_DOUBLE_EQ(ctx.layout.center_x, c.width / 2);
    EXPECT_DOUBLE_EQ(ctx.layout.center_y, 384);
    EXPECT_EQ(ctx.layout.image("bg1", ".jpg"), std::string("images/bg1") + c.graphicsX2 + ".jpg");
    EXPECT_EQ(ctx.layout.fonts.neucha, "Neucha");
    EXPECT_EQ(ctx.layout.fonts.ptSansCaption, "PTSansCaptionBold");
    EXPECT_EQ(ctx.services.appID, "brind");
  }
}

struct AdaptiveCase {
  int pixelWidth;
  double expected;
};

TEST_F(StartupTest, TheReviewAddressIsAServiceSettingEmptyAsShippedAndKeysAreRouted) {
  auto shipped = launch();
  EXPECT_EQ(shipped->ctx().services.rateUrl, "") << "a desktop opens no store page";
  EXPECT_NE(shipped->ctx().services.keys, nullptr);
  shipped.reset();
  auto set = launch([](app::StartupOptions& options) {
    options.environment = [](const std::string& name) -> std::optional<std::string> {
      if (name == "BRIND_RATE_URL") return "https://reviews.brindlewick.invalid/rate";
      return std::nullopt;
    };
  });
  EXPECT_EQ(set->ctx().services.rateUrl, "https://reviews.brindlewick.invalid/rate");
}

TEST_F(StartupTest, AdaptivePositionsFollowTheScreenWidth) {
  // min 100, max 300; the window is 768 pixels high, so W is its width.
  const AdaptiveCase cases[] = {
      {900, 100}, {1024, 100}, {1280, 200}, {1408, 250}, {1536, 300}, {2048, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelWidth);
    LaunchedGame game(install_, c.pixelWidth, 768);
    game.game->start();
    EXPECT_DOUBLE_EQ(app::calculateAdaptivePosition(game.ctx(), 100, 300), c.expected);
  }
}

struct IdentityCase {
  engine::Platform platform;
  // nullopt stands for a device that offers no such identifier, which makes start-up fall back to
  // the next one.
  std::optional<std::string> advertising, vendor;
  const char* hashed;  // what the HMAC is taken of; nullptr: the identifier as it is
};

TEST_F(StartupTest, DeviceIdentitiesFollowThePlatform) {
  const std::string id = "0123456789abcdef";
  const IdentityCase cases[] = {
      {engine::Platform::Android, std::nullopt, std::nullopt, "0123456789abcdef"},
      {engine::Platform::Windows, std::nullopt, std::nullopt, nullptr},
      {engine::Platform::Mac, std::nullopt, std::nullopt, nullptr},
      {engine::Platform::IOS, "ad-id", "vendor-id", "ad-id"},
      {engine::Platform::IOS, std::nullopt, "vendor-id", "vendor-id"},
      {engine::Platform::IOS, std::nullopt, std::nullopt, "0123456789abcdef"},
      {engine::Platform::Linux, std::nullopt, std::nullopt, "0123456789abcdef"},
  };
  const protocol::ServiceKeys keys = install_.keys();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(engine::platformName(c.platform)) + " " + c.advertising.value_or("-") +
                 " " + c.vendor.value_or("-"));
    install_.device.platform = c.platform;
    install_.device.advertisingIdentifier = c.advertising;
    install_.device.vendorIdentifier = c.vendor;
    auto game = launch();
    const auto& ctx = game->ctx();
    if (c.hashed) {
      EXPECT_EQ(ctx.services.device_id, protocol::digest::hmacMd5Hex(keys.deviceIdKey, c.hashed));
      EXPECT_EQ(ctx.services.device_id_network,
                protocol::digest::hmacMd5Hex(keys.deviceIdNetworkKey, c.hashed));
    } else {
      EXPECT_EQ(ctx.services.device_id, id);
      EXPECT_EQ(ctx.services.device_id_network, id);
    }
    EXPECT_EQ(ctx.services.platformName, engine::platformName(c.platform));
  }
}

TEST_F(StartupTest, TheStoredStyleHashUsesThisDevicesIdentity) {
  auto first = launch();
  app::writeStyle(first->game->settings(), *first->ctx().services.hashes, 5);
  EXPECT_EQ(app::readStyle(first->game->settings(), *first->ctx().services.hashes), 5);
  first.reset();

  install_.device.deviceIdentifier = "another-device";
  auto second = launch();
  EXPECT_EQ(app::readStyle(second->game->settings(), *second->ctx().services.hashes), 1);
}

TEST_F(StartupTest, AStyleAskedForOnTheCommandLineIsStoredWithAHashThatVerifies) {
  auto game = launch([](app::StartupOptions& options) { options.style = 9; });
  EXPECT_EQ(app::readStyle(game->game->settings(), *game->ctx().services.hashes), 9);
}

// ---- Online parts: called in start-up's order, each on its own platforms.

struct HookCase {
  engine::Platform platform;
  std::vector<std::string> expected;
};

TEST_F(StartupTest, OnlineHooksRunInOrderAndOnTheirPlatforms) {
  const HookCase cases[] = {
      {engine::Platform::Windows,
       {"errorReporting", "popups", "promoCodes", "adRotation", "registration"}},
      {engine::Platform::Mac,
       {"errorReporting", "popups", "push", "promoCodes", "adRotation", "registration"}},
      {engine::Platform::Android,
       {"errorReporting", "popups", "push", "android", "promoCodes", "adRotation", "registration"}},
      {engine::Platform::IOS,
       {"errorReporting", "popups", "push", "promoCodes", "adRotation", "registration"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::platformName(c.platform));
    install_.device.platform = c.platform;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, double>> timed;
    auto game = launch([&](app::StartupOptions& options) {
      auto record = [&calls](const char* name) {
        return [&calls, name](app::AppContext&) { calls.emplace_back(name); };
      };
      auto& hooks = options.hooks;
      hooks.loadErrorReporting = record("errorReporting");
      hooks.loadPopups = record("popups");
      hooks.loadPushService = record("push");
      hooks.startAndroidServices = record("android");
      hooks.loadPromoCodes = record("promoCodes");
      hooks.loadAdRotation = record("adRotation");
      hooks.startRegistration = record("registration");
      hooks.initAdRotation = [&timed](app::AppContext& ctx) {
        timed.emplace_back("initAdRotation", ctx.services.engine->now());
      };
      hooks.sendNotificationSchedule = [&timed](app::AppContext& ctx) {
        timed.emplace_back("notifications", ctx.services.engine->now());
      };
    });
    EXPECT_EQ(calls, c.expected);
    game->engine.advance(1980);  // the last frame before 2000 ms
    EXPECT_TRUE(timed.empty());
    game->engine.advance(3100);
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0].first, "initAdRotation");
    EXPECT_NEAR(timed[0].second, 2000, engine::Engine::kFrameMs);
    EXPECT_EQ(timed[1].first, "notifications");
    EXPECT_NEAR(timed[1].second, 5000, engine::Engine::kFrameMs);
  }
}

TEST_F(StartupTest, InterstitialsAreAskedForOnlyOnceAGameWasEntered) {
  std::vector<int> shown;
  auto game = launch([&](app::StartupOptions& options) {
    options.hooks.showAdvertisement = [&shown](int period) { shown.push_back(period); };
  });
  auto& ctx = game->ctx();
  game->engine.advance(6300);  // the intro ends in the menu
  ctx.navigator.showInterBanner();
  EXPECT_TRUE(shown.empty());

  ctx.navigator.changeScene(nullptr, "game");
  game->engine.advance(100);
  ctx.navigator.showInterBanner();
  EXPECT_EQ(shown, std::vector<int>{420});
}

// ---- Stores

TEST_F(StartupTest, EveryObjectOfTheStartAndTheIntroCarriesTheGamesOperations) {
  auto game = launch();
  // The steps add up, so the stage is looked at after 0, 2500 and 8800 ms in all.
  for (const double ms : {0.0, 2500.0, 6300.0}) {  // the logo, its sweeps, the menu
    game->engine.advance(ms);
    EXPECT_EQ(tinkerloom_test::objectsWithoutExtensions(game->engine.stage()),
              std::vector<std::string>{})
        << "after " << ms << " ms";
  }
}

TEST_F(StartupTest, TheWordStoreIsFilledBeforeTheFirstFrame) {
  auto game = launch();
  EXPECT_EQ(game->engine.frameCount(), 0u);
  auto count = [&](const char* table) {
    app::sqlite::Statement select(game->game->db_words(),
                                  std::string("SELECT count(*) FROM ") + table);
    select.step();
    return static_cast<size_t>(select.columnInt(0));
  };
  EXPECT_EQ(count("categories"), install_.words.categories.size());
  EXPECT_EQ(count("word_links"), install_.words.links.size());
  EXPECT_EQ(count("words"), install_.words.words.size());
  EXPECT_EQ(game->ctx().services.db_words, game->game->db_words());
}

TEST_F(StartupTest, ADamagedSettingsFileIsKeptAsideAndTheGameStillStarts) {
  const std::string garbage = "this is not a database, just some bytes that were left here";
  std::ofstream(install_.savedata(), std::ios::binary) << garbage;
  auto game = launch();
  const auto& aside = game->game->settings().setAside();
  // Stops here when nothing was set aside, since the next line reads through the optional.
  ASSERT_TRUE(aside.has_value());
  EXPECT_EQ(readFile(*aside), garbage);
  // With the damaged file out of the way, a new store has been given the default rows.
  EXPECT_EQ(game->game->settings().getSetting("current_style"), 1);
  game->engine.advance(6300);
  EXPECT_EQ(game->game->scenes().currentName(), "menu");
}

TEST_F(StartupTest, APlayerIsToldOnceThatADamagedLogCouldNotBeRead) {
  seed({{"played_games", 5}});
  std::ofstream(install_.savedata().string() + "-wal", std::ios::binary) << std::string(4096, 'x');
  auto game = launch();
  ASSERT_EQ(game->ui.alerts().size(), 1u);
  std::filesystem::path kept;
  for (const auto& entry : std::filesystem::directory_iterator(install_.data)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("savedata.db.broken-") && !name.ends_with("-wal")) kept = entry.path();
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(game->ui.alerts()[0].message,
            "Последние ходы перед сбоем не удалось прочитать. Сохранение, каким оно было, "
            "сбережено в " +
                kept.string());
  EXPECT_TRUE(std::filesystem::exists(kept.string() + "-wal"));
  EXPECT_EQ(game->game->settings().getSetting("played_games"), 5);
  game.reset();
  EXPECT_TRUE(launch()->ui.alerts().empty()) << "the next start finds a sound log";
}

struct NoSaveCase {
  const char* label;
  // Receives the install and the disk because a case spoils one or the other: folders and links
  // through the first, writes through the second.
  std::function<void(const GameInstall&, boards_test::FailingDisk&)> make;
  bool needsAnOrdinaryUser = false;  // the superuser writes into read-only folders
};

TEST_F(StartupTest, ASaveThatCannotBeOpenedOrCreatedStopsWithAnAlertNamingIt) {
  const NoSaveCase cases[] = {
      {"the data folder is a file",
       [](const GameInstall& i, boards_test::FailingDisk&) {
         std::filesystem::remove(i.data);
         std::ofstream(i.data) << "not a folder";
       }},
      {"savedata.db is linked to /dev/null",
       [](const GameInstall& i, boards_test::FailingDisk&) {
         std::filesystem::create_symlink("/dev/null", i.savedata());
       }},
      {"savedata.db is a folder",
       [](const GameInstall& i, boards_test::FailingDisk&) {
         std::filesystem::create_directory(i.savedata());
       }},
      {"the disk is full at the first start",
       [](const GameInstall&, boards_test::FailingDisk& disk) { disk.failWrites(SQLITE_FULL); }},
      {"a read-only empty folder",
       [](const GameInstall& i, boards_test::FailingDisk&) {
         std::filesystem::permissions(
             i.data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.needsAnOrdinaryUser && geteuid() == 0) continue;
    GameInstall install;
    boards_test::FailingDisk disk;
    c.make(install, disk);
    LaunchedGame game(install);
    try {
      game.game->start();
      ADD_FAILURE() << "start-up went on";
    } catch (const app::StartupError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The saved game cannot be opened or created: " + install.savedata().string());
    }
    disk.heal();
    std::error_code ignored;  // the folder may be a file here
    std::filesystem::permissions(install.data, std::filesystem::perms::owner_all, ignored);
    if (std::filesystem::is_directory(install.data)) {
      for (const auto& entry : std::filesystem::directory_iterator(install.data)) {
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << "nothing of the player's is moved: " << entry.path();
      }
    }
    if (std::filesystem::is_symlink(install.savedata())) {
      EXPECT_EQ(std::filesystem::read_symlink(install.savedata()), "/dev/null");
    }
  }
}

// The disk fills up between two launches: the game starts, plays on the save
// as it was, and writes once there is room.
TEST_F(StartupTest, AFullDiskAtALaterStartStillStartsOnTheSaveAsItWas) {
  // Seeded before the disk starts to fail; afterwards these rows could not be written.
  seed({{"played_games", 5}, {"session_game_played", 1}});
  boards_test::FailingDisk disk;
  disk.failWrites(SQLITE_FULL);
  auto game = launch();
  auto& store = game->game->settings();
  EXPECT_EQ(store.getSetting("played_games"), 5);
  // The reset cannot reach the full disk, yet the new value is what the game reads: the store goes
  // on with values it has not written yet.
  EXPECT_EQ(store.getSetting("session_game_played"), 0);
  // A full disk is no sign of damage, so the save must not be set aside.
  EXPECT_FALSE(store.setAside().has_value());
  game->engine.advance(6300);
  EXPECT_EQ(game->game->scenes().currentName(), "menu");

  disk.heal();
  // One more write once there is room has to take the held-back ones along, which allWritten()
  // confirms.
  store.incrementSetting("played_games");
  EXPECT_TRUE(store.allWritten());
}

// A level won on a full disk: the write waits. It is tried again on a timer
// while the game runs, and once more at the way out; what still fails there
// is said on stderr and the game quits with an exit code that says so.
TEST_F(StartupTest, AWriteWaitingForSpaceIsMadeAtTheWayOutOrTheQuitSaysItWasNot) {
  const struct {
    const char* label;
    bool spaceBack;
    int exitCode;
    int64_t stored;
  } cases[] = {{"space came back before the quit", true, 0, 4},
               {"the disk is still full", false, app::Application::kUnsavedExitCode, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GameInstall install;
    boards_test::FailingDisk disk;
    LaunchedGame game(install);
    game.game->start();
    disk.failWrites(SQLITE_FULL);
    app::raiseLevel(game.game->settings(), *game.ctx().services.hashes, 4);
    ASSERT_FALSE(game.game->settings().allWritten());
    if (c.spaceBack) disk.heal();

    testing::internal::CaptureStderr();
    game.engine.quit(0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game.engine.quitRequested());
    EXPECT_EQ(game.engine.exitCode(), c.exitCode);
    if (c.spaceBack) {
      EXPECT_EQ(said.find("Не сохранено"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find("Не сохранено: прогресс кампании"), std::string::npos) << said;
      EXPECT_NE(said.find("Диск заполнен"), std::string::npos) << said;
    }
    disk.heal();
    auto fromFile = app::SettingsStore::open(install.data, 1700000000);
    EXPECT_EQ(app::readLevel(fromFile, *game.ctx().services.hashes), c.stored);
  }
}

TEST_F(StartupTest, AWriteWaitingForSpaceIsMadeWithinSecondsOfTheSpaceComingBack) {
  boards_test::FailingDisk disk;
  auto game = launch();
  disk.failWrites(SQLITE_FULL);
  game->game->settings().incrementSetting("played_games");
  game->engine.advance(3 * app::Application::kRetryWritesMs);
  EXPECT_FALSE(game->game->settings().allWritten()) << "tried and refused again";
  disk.heal();
  game->engine.advance(app::Application::kRetryWritesMs + 20);
  EXPECT_TRUE(game->game->settings().allWritten()) << "with no other write to carry it";
}

// In a window the player is asked: Retry tries again (the headless alert
// answers with its first button), and the game goes once the write is in.
TEST_F(StartupTest, AWindowedGameAsksWhetherToRetryBeforeClosingWithoutAWrite) {
  boards_test::FailingDisk disk;
  auto game = launch([](app::StartupOptions& o) { o.askBeforeQuitting = true; });
  disk.failWrites(SQLITE_FULL);
  game->game->settings().setSetting("nosound", 1);
  game->engine.quit(0);
  EXPECT_FALSE(game->engine.quitRequested());
  ASSERT_EQ(game->ui.alerts().size(), 1u);
  const auto& alert = game->ui.alerts().back();
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Повторить", "Выйти"}));
  EXPECT_NE(alert.message.find("настройки и счётчики"), std::string::npos) << alert.message;
  game->engine.runFrame();  // Retry, on a disk still full
  EXPECT_FALSE(game->engine.quitRequested());
  EXPECT_EQ(game->ui.alerts().size(), 2u);
  disk.heal();
  game->engine.runFrame();
  EXPECT_TRUE(game->engine.quitRequested());
  EXPECT_EQ(game->engine.exitCode(), 0);
  EXPECT_TRUE(game->game->settings().allWritten());
}

struct BrokenInstallCase {
  const char* label;
  std::function<void(const GameInstall&)> damage;
  bool wordList;  // the alert names words.db; otherwise the service settings
};

TEST_F(StartupTest, AMissingOrBrokenInstallStopsBeforeAnySettingIsTouched) {
  const BrokenInstallCase cases[] = {
      {"no words.db", [](const GameInstall& i) { std::filesystem::remove(i.wordsDb()); }, true},
      {"words.db is not a database",
       [](const GameInstall& i) {
         std::ofstream(i.wordsDb(), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
       },
       true},
      {"words.db without its words table",
       [](const GameInstall& i) {
         app::sqlite::exec(app::sqlite::open(i.wordsDb().string(), SQLITE_OPEN_READWRITE).get(),
                           "DROP TABLE words");
       },
       true},
      {"words.db with a damaged last page",
       [](const GameInstall& i) {
         // Large enough that every table's first rows lie before the damage.
         brind_test::writeWordsDb(i.wordsDb(), brind_test::WordFixture::numbered(400, 5));
         const auto size = static_cast<std::streamoff>(std::filesystem::file_size(i.wordsDb()));
         std::fstream file(i.wordsDb(), std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(size - 4096);
         file << std::string(4096, '\xff');
       },
       true},
      {"words.db too thin to fill a board",
       [](const GameInstall& i) {
         brind_test::writeWordsDb(i.wordsDb(), brind_test::WordFixture::numbered(13, 3));
       },
       true},
      {"words.db is a folder",
       [](const GameInstall& i) {
         std::filesystem::remove(i.wordsDb());
         std::filesystem::create_directory(i.wordsDb());
       },
       true},
      {"no service settings",
       [](const GameInstall& i) {
         std::filesystem::remove(i.resources / "config" / "services.ini");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GameInstall install;
    c.damage(install);
    LaunchedGame game(install);
    try {
      game.game->start();
      ADD_FAILURE() << "start-up went on";
    } catch (const app::StartupError& e) {
      const std::string expected =
          c.wordList ? "The word list is missing or damaged: " + install.wordsDb().string()
                     : "services.ini";
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(install.savedata()));
  }
}

}  // namespace
