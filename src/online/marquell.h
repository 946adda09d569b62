// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interstitial advertisement rotation: decides when a full-screen
// advertisement may be shown and which network is asked for it. It keeps its
// own database, marquell.db in the documents directory (a table `settings`
// apart from the game's settings store), rotates through a sequence of
// networks the advertising-configuration server can replace, and enforces a
// minimum period between two advertisements that runs across restarts.
//
// A sequence is a list of strings: the period in seconds, then the network
// identifiers in rotation order. A sequence fetched from the server is stored
// and takes effect at the next launch's init; the running launch keeps the one
// it started with.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_store.h"
#include "app/sqlite_util.h"
#include "engine/device_info.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "online/ad_networks.h"
#include "online/marquell_settings.h"

namespace app {
struct StartupHooks;
}

namespace online {

// Posts a form and hands the reply to the listener on the event thread.
using FormPoster =
    std::function<void(const std::string& url, const engine::HttpHeaders& headers,
                       const protocol::FormFields& fields, engine::HttpListener listener)>;

struct MarquellOptions {
  std::filesystem::path documentsDir;
  std::string configServer;  // scheme and host of the advertising-configuration server
  engine::Platform platform = engine::Platform::Linux;
  std::string appName;  // as the platform reports it
  Connections connections;
  std::shared_ptr<AdNetworkKit> appodeal;  // a DesktopAdKit when none is given
  FormPoster post;                         // an HTTP client of the module's own when empty
};

class Marquell {
 public:
  static constexpr int kVersion = 3;
  static constexpr const char* kSequenceKey = "sequence3";
  static constexpr const char* kFileName = "marquell.db";
  static constexpr const char* kNothingDue = "none";
  static constexpr double kConfigRequestDelayMs = 10;

  // Opens (creating when missing) marquell.db. A file that is not such a
  // database is replaced by a fresh one: it holds nothing but the rotation's
  // place and the last fetched sequence. Throws app::sqlite::Error when the
  // file cannot be created at all.
  Marquell(engine::Engine& engine, MarquellOptions options);
  ~Marquell();
  Marquell(const Marquell&) = delete;
  Marquell& operator=(const Marquell&) = delete;

  // Once per launch: takes the stored sequence when it is a non-empty JSON
  // array, starts the network it names, and 10 ms later asks the server for
  // the next launch's sequence.
  void init();

  // The identifier of the chosen network (also one that does nothing),
  // nothing when the sequence has no entry at the chosen place, or "none" when
  // the period has not run out. A period over 60 is replaced by the
  // sequence's; a forced network shortens it to 1 second and, for the
  // rewarded and video kinds, is chosen itself without moving the rotation.
  // The zone is not used.
  std::optional<std::string> show(int period, const std::optional<std::string>& forcedNetwork = {},
                                  const std::optional<std::string>& zone = {},
                                  const std::shared_ptr<engine::Group>& layer = {});

  // The table's values: `text` when set, else `int`, else 0.
  app::SettingValue read(std::string_view key) const;
  // Never throws: a write the file refuses is dropped with a line on stderr.
  void write(std::string_view key, const app::SettingValue& value);

  const std::vector<std::string>& sequence() const { return sequence_; }
  // Where networks that open windows of their own would put them.
  std::shared_ptr<engine::Group> layer() const { return layer_.lock(); }
  AdNetworkKit& appodeal() { return *appodeal_; }

 private:
  void writeRow(std::string_view key, const app::SettingValue& value);
  int64_t periodFor(int requested, bool forced) const;
  int64_t nextIndex(bool forced);
  void act(const std::string& network);
  void startNetwork();
  void requestSequence();

  engine::Engine& engine_;
  MarquellOptions options_;
  app::sqlite::Connection db_;
  std::vector<std::string> sequence_;
  std::shared_ptr<AdNetworkKit> appodeal_;
  bool appodealStarted_ = false;
  std::weak_ptr<engine::Group> layer_;
  engine::TimerHandle requestTimer_;
  // Last, so that it goes first: no reply reaches a rotation being destroyed.
  std::unique_ptr<engine::HttpClient> http_;
};

// The sequence of a stored configuration answer when it is a non-empty JSON
// array, each entry as a string; none otherwise.
std::optional<std::vector<std::string>> decodeSequence(const std::string& body);
// A sequence's first entry as a whole number of seconds; none when it is not a
// number.
std::optional<int64_t> sequencePeriod(const std::string& entry);

// "<name> <platform> v3", the application as the configuration server knows it.
std::string configAppName(std::string_view appName, engine::Platform platform);

// Fills the start-up hooks of the rotation: loaded with the other services,
// init 2000 ms after start-up, show for the interstitials. The rotation reads
// the server's address and the networks' keys from the service settings; when
// its database cannot be opened the game runs without advertisements.
void installAdRotation(app::StartupHooks& hooks);

}  // namespace online
