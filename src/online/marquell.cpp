// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/marquell.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/startup.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/system_text.h"
#include "online/number_text.h"
#include "protocol/endpoints.h"
#include "protocol/service_config.h"

namespace online {
namespace {

namespace sqlite = app::sqlite;

// Marks on the `hash` column; nothing reads them back.
constexpr const char* kInsertedMark = "mqinsert";
constexpr const char* kUpdatedMark = "mqupdate";

// A period up to this many seconds is taken as given; a longer one is the
// sequence's own.
constexpr int kLongestGivenPeriod = 60;
constexpr int64_t kForcedPeriod = 1;

void createTable(sqlite3* db) {
  // The rotation writes its place and time as the player leaves a board.
  sqlite::useWriteAheadLog(db);
  sqlite::exec(db,
               "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "var TEXT, text TEXT, \"int\" INTEGER, date TIMESTAMP, hash TEXT)");
  // Fails on a table of another shape, which then counts as damaged.
  sqlite::Statement(db, "SELECT id, var, text, \"int\", date, hash FROM settings LIMIT 0");
}

sqlite::Connection openDatabase(const std::filesystem::path& file) {
  try {
    auto db = sqlite::open(engine::utf8FromPath(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    createTable(db.get());
    return db;
  } catch (const sqlite::Error& e) {
    if (e.code() != SQLITE_NOTADB && e.code() != SQLITE_CORRUPT && e.code() != SQLITE_ERROR) {
      throw;
    }
    engine::log::warning("marquell.db was unreadable and starts afresh: %s", e.what());
  }
  std::error_code ignored;
  // Its log goes with it: a log left beside a fresh file would be read into it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path companion = file;
    companion += suffix;
    std::filesystem::remove(companion, ignored);
  }
  auto db = sqlite::open(engine::utf8FromPath(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  createTable(db.get());
  return db;
}

bool startsTheNetwork(const std::string& network) {
  return network == "appodeal" || network == "appodeal_video" || network == "appodeal_random";
}

bool choosesItself(const std::string& forced) {
  return forced == "fuse_video" || forced == "applovin_video" || forced == "appodeal_rewarded";
}

}  // namespace

// Entries are strings; a server that sends a number (or anything else) gets
// it kept as its JSON text.
std::optional<std::vector<std::string>> decodeSequence(const std::string& body) {
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_array() || json.empty()) return std::nullopt;
  std::vector<std::string> sequence;
  for (const auto& entry : json) {
    sequence.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
  }
  return sequence;
}

// The period of a sequence: its first entry as a whole number of seconds. One
// too long to hold is the longest there is: never due.
std::optional<int64_t> sequencePeriod(const std::string& entry) {
  const auto json = nlohmann::json::parse(entry, nullptr, false);
  if (!json.is_number() || !std::isfinite(json.get<double>())) return std::nullopt;
  return saturatedWhole(json.get<double>());
}

std::string configAppName(std::string_view appName, engine::Platform platform) {
  return std::string(appName) + " " + std::string(engine::platformName(platform)) + " v" +
         std::to_string(Marquell::kVersion);
}

Marquell::Marquell(engine::Engine& engine, MarquellOptions options)
    : engine_(engine),
      options_(std::move(options)),
      db_(openDatabase(options_.documentsDir / kFileName)),
      sequence_(marquell_settings::sequence()),
      appodeal_(options_.appodeal ? options_.appodeal : std::make_shared<DesktopAdKit>()) {
  if (!options_.post) {
    http_ = std::make_unique<engine::HttpClient>(engine_.poster());
    options_.post = [client = http_.get()](
                        const std::string& url, const engine::HttpHeaders& headers,
                        const protocol::FormFields& fields, engine::HttpListener listener) {
      client->postForm(url, headers, fields, std::move(listener));
    };
  }
}

Marquell::~Marquell() {
  engine_.cancelTimer(requestTimer_);
}

app::SettingValue Marquell::read(std::string_view key) const {
  sqlite::Statement query(db_.get(),
                          "SELECT text, \"int\" FROM settings WHERE var = ? ORDER BY id DESC "
                          "LIMIT 1");
  query.bind(1, key);
  if (!query.step()) return int64_t{0};
  if (query.columnType(0) != SQLITE_NULL) return query.columnText(0);
  if (query.columnType(1) == SQLITE_INTEGER) return query.columnInt(1);
  if (query.columnType(1) != SQLITE_NULL) return query.columnText(1);
  return int64_t{0};
}

// The other column is cleared, so that a key that changes kind reads back
// what was written last. A write the file refuses (a full disk, an I/O error,
// the other copy of the game holding it) is dropped: the rotation's place and
// time are only its own bookkeeping, and the game plays on.
void Marquell::write(std::string_view key, const app::SettingValue& value) {
  try {
    writeRow(key, value);
  } catch (const sqlite::Error& e) {
    engine::log::warning("marquell.db: %s not written (%s)", std::string(key).c_str(), e.what());
  }
}

void Marquell::writeRow(std::string_view key, const app::SettingValue& value) {
  sqlite::Statement update(db_.get(),
                           "UPDATE settings SET text = ?, \"int\" = ?, hash = ? WHERE var = ?");
  sqlite::Statement insert(db_.get(),
                           "INSERT INTO settings (text, \"int\", hash, var) VALUES (?, ?, ?, ?)");
  sqlite::Statement exists(db_.get(), "SELECT 1 FROM settings WHERE var = ?");
  exists.bind(1, key);
  sqlite::Statement& statement = exists.step() ? update : insert;
  if (value.isText()) {
    statement.bind(1, value.asText()).bindNull(2);
  } else {
    statement.bindNull(1).bind(2, value.asNumber());
  }
  statement.bind(3, &statement == &update ? kUpdatedMark : kInsertedMark).bind(4, key);
  statement.run();
}

int64_t Marquell::periodFor(int requested, bool forced) const {
  if (forced) return kForcedPeriod;
  if (requested <= kLongestGivenPeriod) return requested;
  // A first entry that is not a number keeps the period of the built-in sequence.
  auto period = sequencePeriod(sequence_.front());
  if (!period) period = sequencePeriod(marquell_settings::sequence().front());
  return *period;
}

int64_t Marquell::nextIndex(bool forced) {
  int64_t index = read("index").asNumber() + 1;
  if (index > static_cast<int64_t>(sequence_.size())) index = 2;
  // Entry 1 is the period; a stored place below the networks (none yet, or a
  // damaged value) starts them from the first, at once and also when forced.
  if (index <= 1) {
    index = 2;
    write("index", index);
  }
  if (!forced) {
    write("index", index);
    write("lastshow", engine_.wallSeconds());
  }
  return index;
}

std::optional<std::string> Marquell::show(int period,
                                          const std::optional<std::string>& forcedNetwork,
                                          const std::optional<std::string>& /*zone*/,
                                          const std::shared_ptr<engine::Group>& layer) {
  if (layer) layer_ = layer;
  const int64_t lastShow = read("lastshow").asNumber();
  const bool forced = forcedNetwork.has_value();
  // A damaged file may hold any time at all; the gap stops at the ends of its type.
  const int64_t sinceLastShow = engine::saturatingSub(engine_.wallSeconds(), lastShow);
  if (sinceLastShow <= periodFor(period, forced)) return kNothingDue;

  const int64_t index = nextIndex(forced);
  std::optional<std::string> chosen;
  if (index <= static_cast<int64_t>(sequence_.size())) chosen = sequence_[index - 1];
  if (forced && choosesItself(*forcedNetwork)) chosen = forcedNetwork;
  if (chosen) act(*chosen);
  return chosen;
}

// Stored place first, network after: when nothing was ready and one merely
// starts loading, the next attempt still waits a whole period.
void Marquell::act(const std::string& network) {
  std::string type;
  if (network == "appodeal") {
    type = "interstitial";
  } else if (network == "appodeal_video") {
    type = "video";
  } else if (network == "appodeal_rewarded") {
    type = "rewardedVideo";
  } else if (network == "appodeal_random") {
    type = "random";
  } else {
    return;  // the other networks are not built into the game
  }
  if (!appodealStarted_) return;
  if (type == "random") type = engine_.random().uniform() < 0.5 ? "interstitial" : "video";
  if (appodeal_->isReady(type)) {
    appodeal_->show(type);
  } else {
    appodeal_->load(type);
  }
}

void Marquell::init() {
  if (auto stored = decodeSequence(read(kSequenceKey).asText())) sequence_ = std::move(*stored);
  for (const auto& network : sequence_) {
    if (startsTheNetwork(network)) {
      startNetwork();
      break;
    }
  }
  engine_.cancelTimer(requestTimer_);
  requestTimer_ = engine_.performWithDelay(
      kConfigRequestDelayMs, [this](const engine::TimerEvent&) { requestSequence(); });
}

void Marquell::startNetwork() {
  if (appodealStarted_) return;
  NetworkConnection keys;
  if (auto it = options_.connections.find("appodeal"); it != options_.connections.end()) {
    keys = it->second;
  }
  const bool android = options_.platform == engine::Platform::Android;
  appodeal_->start(android ? keys.key_android : keys.key_ios, false, [](const AdEvent&) {});
  appodealStarted_ = true;
}

// Whatever the body holds is kept for the next launch, which alone decides
// whether it is a usable sequence; no reply at all keeps the stored one.
void Marquell::requestSequence() {
  const engine::HttpHeaders headers{{"User-Agent", "Vennacott Network Agent/1.00"},
                                    {"Content-Type", "application/x-www-form-urlencoded"},
                                    {"Accept-Language", "en-US"}};
  const protocol::FormFields fields{
      {"is_full", "1"},
      {"app_name", configAppName(options_.appName, options_.platform)},
      {"version", std::to_string(kVersion)}};
  options_.post(options_.configServer + protocol::kAdSequencePath, headers, fields,
                [this](const engine::HttpResponse& reply) {
                  if (reply.isError) return;
                  write(kSequenceKey, reply.response);
                });
}

void installAdRotation(app::StartupHooks& hooks) {
  auto rotation = std::make_shared<std::unique_ptr<Marquell>>();
  hooks.loadAdRotation = [rotation](app::AppContext& ctx) {
    try {
      const auto config = protocol::ServiceConfig::load(
          engine::pathFromUtf8(ctx.services.resourceDir) / "config" / "services.ini");
      MarquellOptions options;
      options.documentsDir = engine::pathFromUtf8(ctx.services.documentsDir);
      options.configServer = config.find("adconfig_url").value_or("");
      options.platform =
          ctx.services.device ? ctx.services.device->platform() : engine::Platform::Linux;
      options.appName = ctx.services.device ? ctx.services.device->appName() : "";
      options.connections = marquell_settings::connections(config);
      *rotation = std::make_unique<Marquell>(*ctx.services.engine, std::move(options));
    } catch (const std::exception& e) {
      engine::log::warning("advertisement rotation off for this launch: %s", e.what());
    }
  };
  hooks.initAdRotation = [rotation](app::AppContext&) {
    if (*rotation) (*rotation)->init();
  };
  hooks.showAdvertisement = [rotation](int period) {
    if (*rotation) (*rotation)->show(period);
  };
}

}  // namespace online
