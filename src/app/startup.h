// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's entry: fixes the screen values, opens the settings store
// and the word store, inserts the default settings, derives the device
// identities, starts the online services, plays the logo intro (during which
// the word store is filled) and hands over to the first scene. Everything it
// opens lives for the whole process.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/game_sounds.h"
#include "app/integrity_hash.h"
#include "app/key_router.h"
#include "app/scene_manager.h"
#include "app/settings_store.h"
#include "app/sqlite_util.h"
#include "app/word_lookup.h"
#include "app/word_store.h"
#include "engine/device_info.h"
#include "engine/engine.h"
#include "protocol/service_config.h"

namespace app {

class Intro;
class PortraitGuard;

// The online parts of start-up. Each is filled in by the feature that owns it
// (error reporting, the gateway client, the advertisement rotation, the push
// service, the promotional codes); until then it is empty and start-up skips it.
struct StartupHooks {
  std::function<void(AppContext&)> loadErrorReporting;  // asks its server whether to report
  std::function<void(AppContext&)> loadPopups;
  std::function<void(AppContext&)> loadPushService;       // every platform but the Windows desktop
  std::function<void(AppContext&)> startAndroidServices;  // analytics and crash reports
  std::function<void(AppContext&)> loadPromoCodes;
  std::function<void(AppContext&)> loadAdRotation;
  std::function<void(AppContext&)> initAdRotation;  // 2000 ms after start-up
  std::function<void(AppContext&)> startRegistration;
  std::function<void(AppContext&)> sendNotificationSchedule;  // 5000 ms after start-up
  std::function<void(int period)> showAdvertisement;          // the rotation's show
};

struct StartupOptions {
  std::filesystem::path resourceDir, documentsDir, temporaryDir;
  engine::DeviceInfo device;
  protocol::EnvLookup environment =
      protocol::processEnvironment;  // overrides of the service settings
  // Where the intro hands over; "menu" unless a developer asks for another.
  std::string firstScene = "menu";
  nlohmann::json firstSceneParams;
  std::optional<int64_t> style;  // stored with its hash once the identities are known
  // The language was given for this run (--language): it wins over the one
  // the player chose in the settings window, which stays stored.
  bool languageGiven = false;
  StartupHooks hooks;
  // Where files come after the start (a browser page fetches most pictures
  // while the intro plays): whether they are all in now. Empty: every file
  // is there from the start.
  std::function<bool()> laterFilesArrived;
  // The platform chose the pictures' density (true: "@2x"); empty: the game
  // takes "@2x" on screens over 960 pixels on the long side.
  std::optional<bool> doublePictures;
  // When the game closes with writes still waiting for the disk: true asks
  // the player (an alert with Retry and Quit), false says it on stderr and
  // quits with kUnsavedExitCode (headless runs).
  bool askBeforeQuitting = false;
};

// Start-up cannot go on; what() is the text of the alert the player sees.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 1 once the logo intro has been played: later starts let the player skip it.
inline constexpr const char* kIntroSeenSetting = "intro_seen";

class Application {
 public:
  static constexpr double kAdRotationDelayMs = 2000;
  static constexpr double kNotificationDelayMs = 5000;
  static constexpr const char* kAlertTitle = "Brindlewick HD";
  // Waiting writes are tried again this often while the game runs.
  static constexpr double kRetryWritesMs = 2000;
  // The exit code of a game that closed with something it could not save.
  static constexpr int kUnsavedExitCode = 3;

  Application(engine::Engine& engine, SceneRegistry scenes, StartupOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Every step of start-up, the intro set up and the word store filled; it
  // returns before the first frame. Throws StartupError when words.db or the
  // service settings are missing or unreadable: then no setting was touched.
  void start();

  AppContext& context() { return ctx_; }
  const AppContext& context() const { return ctx_; }
  SceneManager& scenes() { return *scenes_; }
  SettingsStore& settings() { return *settings_; }
  // The logo intro while it plays, else null.
  Intro* intro();
  sqlite3* db_words() const { return words_ ? words_->db_words() : nullptr; }

  // The "app" member of the automation dump: the current scene's name.
  nlohmann::json appState() const;

 private:
  void setScreenValues();
  void loadServices();
  void openStores();
  void loadSceneManager();
  void storeDeviceValues();
  void startOnlineServices();
  void runIntro();
  void fillWordStore();
  void call(const std::function<void(AppContext&)>& hook);
  void tellOfADamagedLog();
  void checkFonts();
  void retryWritesUntilIn();
  std::optional<int> beforeQuitting(int exitCode);
  // The window took other proportions: the screen values follow and the
  // screen shown is laid out again at once.
  void followContent(const engine::ContentArea& before);
  std::string unsavedMessage() const;

  engine::Engine& engine_;
  SceneRegistry registry_;
  StartupOptions options_;
  AppContext ctx_;
  l10n::Localization localization_;
  std::optional<protocol::ServiceConfig> services_;
  sqlite::Connection wordsDb_;  // words.db, read-only, open for the whole process
  std::optional<SettingsStore> settings_;
  std::optional<WordStore> words_;
  std::optional<CurrentWordLookup> wordLookup_;
  std::optional<IntegrityHash> hashes_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<KeyRouter> keys_;
  std::unique_ptr<GameSounds> sounds_;
  std::shared_ptr<engine::Group> mainGroup_, logoGroup_;
  int contentListener_ = 0;
  std::unique_ptr<Intro> intro_;
  std::unique_ptr<PortraitGuard> portrait_;
  engine::TimerHandle adRotationTimer_, notificationTimer_, retryTimer_;
};

}  // namespace app
