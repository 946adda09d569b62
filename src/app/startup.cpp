// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "app/device_identity.h"
#include "app/global_operations.h"
#include "app/intro.h"
#include "app/l10n.h"
#include "app/portrait_guard.h"
#include "engine/log.h"
#include "engine/system_text.h"
#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

// Screens more than this many pixels on the long side get the "@2x" pictures.
constexpr int kPlainImagesUpTo = 960;

// Reads every page, so damage deep in the file shows here and not halfway
// through the fill, after the settings were written.
bool passesQuickCheck(sqlite3* db) {
  sqlite::Statement check(db, "PRAGMA quick_check");
  return check.step() && check.columnText(0) == "ok";
}

// words.db must open read-only, be readable throughout, hold the three
// tables the word store copies and enough words to fill a board in either
// language; checked before anything is written, so a broken install changes
// nothing.
sqlite::Connection openWordList(const std::filesystem::path& wordsDb) {
  try {
    if (!std::filesystem::is_regular_file(wordsDb)) throw WordStoreError(wordsDb);
    auto db = sqlite::open(engine::utf8FromPath(wordsDb), SQLITE_OPEN_READONLY);
    if (!passesQuickCheck(db.get())) throw WordStoreError(wordsDb);
    for (const char* probe : {"SELECT id, name_ru, name_en FROM categories LIMIT 1",
                              "SELECT id, word, category FROM word_links LIMIT 1",
                              "SELECT id, word_ru, word_en FROM words LIMIT 1"}) {
      sqlite::Statement(db.get(), probe).step();
    }
    std::stringstream report;
    checkWordList(db.get(), wordsDb, report);
    for (std::string line; std::getline(report, line);) engine::log::warning("%s", line.c_str());
    return db;
  } catch (const sqlite::Error&) {
    throw WordStoreError(wordsDb);
  }
}

DeviceIdentifiers identifiersOf(const engine::DeviceInfo& device) {
  return {device.deviceIdentifier(), device.advertisingIdentifier().value_or(""),
          device.vendorIdentifier().value_or("")};
}

}  // namespace

Application::Application(engine::Engine& engine, SceneRegistry scenes, StartupOptions options)
    : engine_(engine), registry_(std::move(scenes)), options_(std::move(options)) {}

// Timers still pending when the game goes away (only in tests, which end a
// game before its engine) must not call into it.
Application::~Application() {
  engine_.cancelTimer(adRotationTimer_);
  engine_.cancelTimer(notificationTimer_);
  engine_.cancelTimer(retryTimer_);
  engine_.setQuitGate({});
  if (contentListener_) engine_.removeContentListener(contentListener_);
}

nlohmann::json Application::appState() const {
  if (!scenes_) return {{"scene", SceneManager::kNoScene}};
  return scenes_->appState();
}

void Application::call(const std::function<void(AppContext&)>& hook) {
  if (hook) hook(ctx_);
}

void Application::start() {
  // The game's sounds mix with the player's own audio.
  if (engine_.audio) engine_.audio->setAmbientMixing(true);
  setScreenValues();
  contentListener_ = engine_.addContentListener(
      [this](const engine::ContentArea& before) { followContent(before); });
  keys_ = std::make_unique<KeyRouter>(ctx_);
  ctx_.services.keys = keys_.get();
  loadServices();
  ctx_.layout.fonts.neucha = "Neucha";
  ctx_.layout.fonts.ptSansCaption = "PTSansCaptionBold";
  checkFonts();
  openStores();
  loadSceneManager();
  call(options_.hooks.loadPromoCodes);
  settings_->insertDefaultRows();

  localization_.configure(options_.device.language(), options_.device.country().value_or(""));
  if (const auto chosen = settings_->getSetting(kLanguageSetting);
      !options_.languageGiven && (chosen == "ru" || chosen == "en")) {
    localization_.choose(chosen.asText());
  }
  ctx_.services.localization = &localization_;
  ctx_.services.translation = &localization_.init();
  ctx_.services.lang = localization_.lang();
  // The window opened with the device's language; a stored choice may differ.
  showGameNameInTitle(ctx_);
  tellOfADamagedLog();

  mainGroup_ = tinkerloom::newGroup(&engine_.stage());
  mainGroup_->name = "main";
  if (engine_.ui) engine_.ui->setStatusBarHidden(true);
  logoGroup_ = tinkerloom::newGroup(mainGroup_.get());
  logoGroup_->name = "logo";

  storeDeviceValues();
  sendStatistics("", "game_start");
  startOnlineServices();
  settings_->setSetting("session_game_played", 0);

  mainGroup_->insert(scenes_->rootView());
  runIntro();
  // Last, so that its message lies over every screen.
  portrait_ = std::make_unique<PortraitGuard>(ctx_);
}

void Application::setScreenValues() {
  const engine::ContentArea& content = engine_.content();
  ctx_.services.engine = &engine_;
  sounds_ = std::make_unique<GameSounds>(engine_.audio);
  ctx_.services.sounds = sounds_.get();
  ctx_.services.device = &options_.device;
  ctx_.services.platformName = std::string(options_.device.platformName());
  ctx_.layout.width = content.width;
  ctx_.layout.height = content.height;
  ctx_.layout.center_x = content.width / 2;
  ctx_.layout.center_y = content.height / 2;
  const bool doublePictures =
      options_.doublePictures.value_or(content.longSidePixels() > kPlainImagesUpTo);
  ctx_.layout.graphicsX2 = doublePictures ? "@2x" : "";
  ctx_.services.userID = 0;
  ctx_.services.appID = "brind";
  ctx_.services.resourceDir = engine::utf8FromPath(options_.resourceDir);
  ctx_.services.documentsDir = engine::utf8FromPath(options_.documentsDir);
  ctx_.services.temporaryDir = engine::utf8FromPath(options_.temporaryDir);
}

// The pictures keep the resolution they were chosen with at start.
void Application::followContent(const engine::ContentArea& before) {
  const engine::ContentArea& content = engine_.content();
  ctx_.layout.width = content.width;
  ctx_.layout.height = content.height;
  ctx_.layout.center_x = content.width / 2;
  ctx_.layout.center_y = content.height / 2;
  const double dx = (content.width - before.width) / 2;
  if (logoGroup_) shiftChildren(*logoGroup_, dx);
  if (scenes_) scenes_->relayout(dx);
}

// The display extensions are part of every object the game constructs, so
// there is nothing to load for them; error reporting and the popups are.
void Application::loadServices() {
  try {
    services_ = protocol::ServiceConfig::load(options_.resourceDir / "config" / "services.ini",
                                              options_.environment);
  } catch (const protocol::ServiceConfigError& e) {
    throw StartupError(e.what());
  }
  ctx_.services.rateUrl = services_->find("rate_url").value_or("");
  call(options_.hooks.loadErrorReporting);
  call(options_.hooks.loadPopups);
}

void Application::openStores() {
  const auto wordsDb = options_.resourceDir / "words.db";
  try {
    wordsDb_ = openWordList(wordsDb);
  } catch (const WordStoreError& e) {
    throw StartupError(e.what());
  }
  try {
    settings_.emplace(SettingsStore::open(options_.documentsDir, engine_.wallSeconds()));
  } catch (const SettingsStoreError& e) {
    engine::log::error("%s: %s", engine::utf8FromPath(e.path()).c_str(), e.detail().c_str());
    throw StartupError(e.what());
  }
  if (settings_->setAside()) {
    engine::log::warning("savedata.db was damaged and is kept as %s",
                         engine::utf8FromPath(*settings_->setAside()).c_str());
  }
  settings_->onWaiting([this] { retryWritesUntilIn(); });
  engine_.setQuitGate([this](int exitCode) { return beforeQuitting(exitCode); });
  words_.emplace();
  ctx_.services.settings = &*settings_;
  ctx_.services.db_words = words_->db_words();
  wordLookup_.emplace(words_->db_words());
  ctx_.services.wordLookup = &*wordLookup_;
}

void Application::loadSceneManager() {
  scenes_ = std::make_unique<SceneManager>(ctx_, std::move(registry_));
  // The menu's own screen comes with the first files; its windows and every
  // other screen may still be on their way.
  if (options_.laterFilesArrived) scenes_->waitForLaterFiles(options_.laterFilesArrived, {"menu"});
  const Platform platform = platformFromName(ctx_.services.platformName);
  if (platform != Platform::Win) call(options_.hooks.loadPushService);
  if (platform == Platform::Android) call(options_.hooks.startAndroidServices);
}

void Application::storeDeviceValues() {
  const Platform platform = platformFromName(ctx_.services.platformName);
  const DeviceIdentities ids =
      deriveDeviceIdentities(platform, identifiersOf(options_.device), services_->keys());
  ctx_.services.device_id = ids.deviceId;
  ctx_.services.device_id_network = ids.deviceIdNetwork;
  hashes_.emplace(platform, services_->keys(), ctx_.services.device_id);
  ctx_.services.hashes = &*hashes_;

  if (settings_->getSetting("selected_country") == 0) {
    settings_->setSetting("selected_country", localization_.countryLang());
  }
  if (settings_->getSetting("user_id") == 0) settings_->setSetting("user_id", 0);
  ctx_.services.userID = settings_->getSetting("user_id").asNumber();
  if (options_.style) writeStyle(*settings_, *hashes_, *options_.style);
}

void Application::startOnlineServices() {
  ctx_.navigator.showAdvertisement = options_.hooks.showAdvertisement;
  ctx_.navigator.showInterBanner = [this] { showInterBanner(ctx_); };
  call(options_.hooks.loadAdRotation);
  adRotationTimer_ = engine_.performWithDelay(
      kAdRotationDelayMs,
      [this](const engine::TimerEvent&) { call(options_.hooks.initAdRotation); });
  call(options_.hooks.startRegistration);
  notificationTimer_ = engine_.performWithDelay(
      kNotificationDelayMs,
      [this](const engine::TimerEvent&) { call(options_.hooks.sendNotificationSchedule); });
}

void Application::runIntro() {
  intro_ = std::make_unique<Intro>(ctx_, logoGroup_, [this] {
    if (options_.firstSceneParams.is_object()) {
      scenes_->changeScene(options_.firstSceneParams, options_.firstScene);
    } else {
      scenes_->changeScene(options_.firstScene);
    }
  });
  // The first start plays the intro whole; from the second start on the
  // player may skip it (counted from its start: a first run quit during the
  // intro has seen it).
  const bool seen = settings_->getSetting(kIntroSeenSetting).asNumber() == 1;
  settings_->setSetting(kIntroSeenSetting, 1);
  intro_->start(seen);
  // The first screen's pictures load in the intro's frames.
  scenes_->preloadPictures({options_.firstScene});
  fillWordStore();
}

Intro* Application::intro() {
  return intro_ && !intro_->isFinished() ? intro_.get() : nullptr;
}

void Application::fillWordStore() {
  try {
    words_->fillFrom(options_.resourceDir / "words.db");
  } catch (const WordStoreError& e) {
    throw StartupError(e.what());
  }
}

// Freed space is used within seconds, not only at the next write.
void Application::retryWritesUntilIn() {
  if (retryTimer_) return;
  retryTimer_ = engine_.performWithDelay(
      kRetryWritesMs,
      [this](const engine::TimerEvent&) {
        if (!settings_->retryWrites()) return;
        engine_.cancelTimer(retryTimer_);
        retryTimer_ = {};
      },
      0);
}

// The last chance for the waiting writes; what still fails is not lost in
// silence.
std::optional<int> Application::beforeQuitting(int exitCode) {
  if (!settings_ || settings_->retryWrites()) return exitCode;
  const std::string message = unsavedMessage();
  if (!options_.askBeforeQuitting || !engine_.ui) {
    std::cerr << "brindlewick: " << message << '\n';
    return kUnsavedExitCode;
  }
  engine_.ui->showAlert(kAlertTitle, message,
                        {ctx_.services.text("retry"), ctx_.services.text("quit")},
                        [this, exitCode](int choice) {
                          if (choice == 0) {
                            engine_.quit(exitCode);
                          } else {
                            engine_.quitNow(kUnsavedExitCode);
                          }
                        });
  return std::nullopt;
}

// What waits, in the player's words, and why.
std::string Application::unsavedMessage() const {
  bool progress = false, records = false, other = false;
  for (const auto& key : settings_->waitingKeys()) {
    if (key == "current_level") {
      progress = true;
    } else if (key.starts_with("record_")) {
      records = true;
    } else {
      other = true;
    }
  }
  std::string what;
  auto add = [&](bool waits, const char* key) {
    if (waits) what += (what.empty() ? "" : ", ") + ctx_.services.text(key);
  };
  add(progress, "unsaved_progress");
  add(records, "unsaved_records");
  add(other, "unsaved_settings");
  const char* why = settings_->waitingForSpace() ? "unsaved_disk_full" : "unsaved_disk_failed";
  return ctx_.services.text("unsaved") + what + ". " + ctx_.services.text(why) + " (" +
         settings_->whyWaiting() + ")";
}

// Once: the next start finds the log SQLite has written anew since.
void Application::tellOfADamagedLog() {
  const auto& kept = settings_->damagedLogKept();
  if (!kept) return;
  engine::log::warning("savedata.db: its log was damaged; both are kept as %s",
                       engine::utf8FromPath(*kept).c_str());
  if (engine_.ui) {
    engine_.ui->showAlert(kAlertTitle,
                          ctx_.services.text("damaged_log") + engine::utf8FromPath(*kept), {"OK"},
                          [](int) {});
  }
}

// A game whose stones are all blank cannot be played: like the word list,
// the fonts are checked before anything is written.
void Application::checkFonts() {
  if (!engine_.renderer) return;  // nothing draws text here
  for (const std::string& face : {ctx_.layout.fonts.neucha, ctx_.layout.fonts.ptSansCaption}) {
    const std::string unusable = engine_.renderer->unusableFontFor(face);
    if (!unusable.empty())
      throw StartupError("The game's fonts are missing or damaged: " + unusable);
  }
}

}  // namespace app
