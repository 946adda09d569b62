// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every screen reads, in three parts: the layout (screen values fixed at
// start-up), the services (engine, stores, texts, identities, directories,
// keys) and the navigator (scene changes, preloading, advertisements).
// Start-up fills one AppContext and hands a reference to every scene; nothing
// here is a scattered mutable global.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/integrity_hash.h"
#include "app/l10n.h"
#include "app/settings_store.h"
#include "engine/device_info.h"
#include "engine/engine.h"

namespace app {

class KeyRouter;
class GameSounds;
class CurrentWordLookup;

// The font families the screens write with.
struct Fonts {
  std::string neucha = "Neucha";
  std::string ptSansCaption = "PTSansCaptionBold";
};

// The screen's values, fixed at start-up; each value has one name.
struct Layout {
  double width = 1024, height = 768;
  double center_x = 512, center_y = 384;
  std::string graphicsX2;  // "@2x" on screens over 960 pixels on the long side, else ""
  Fonts fonts;

  // "images/" + name + graphicsX2 + extension.
  std::string image(const std::string& name, const std::string& extension = ".png") const {
    return "images/" + name + graphicsX2 + extension;
  }
};

// What the screens work with: the engine, the two stores, the texts, the
// identities of the player and the device, the directories and the keys.
struct Services {
  engine::Engine* engine = nullptr;
  SettingsStore* settings = nullptr;  // settings->db_storage() is `db_storage`
  sqlite3* db_words = nullptr;        // the in-memory word store
  // What board drawing asks of db_words, owned by the application.
  CurrentWordLookup* wordLookup = nullptr;
  const IntegrityHash* hashes = nullptr;

  int64_t userID = 0;
  std::string appID = "brind";

  // The application's language decision; `translation` and `lang` are what it decided.
  l10n::Localization* localization = nullptr;
  const l10n::Table* translation = nullptr;
  std::string lang = "en";
  std::string device_id, device_id_network;
  std::string platformName = "Linux";
  const engine::DeviceInfo* device = nullptr;  // model, identifiers, language, country

  std::string resourceDir, documentsDir, temporaryDir;

  // Where the keys go; null where nothing listens to keys (some tests).
  KeyRouter* keys = nullptr;
  // The game's short sounds, owned by the application; null: silence.
  const GameSounds* sounds = nullptr;
  // The review address the rate prompt opens, from the service settings;
  // empty: the platform's own store page, and none on a desktop.
  std::string rateUrl;

  // The text of a translation key, or the key itself when it is missing.
  const std::string& text(const std::string& key) const {
    if (translation) {
      auto it = translation->find(key);
      if (it != translation->end()) return it->second;
    }
    return key;
  }
};

// A scene change request: the parameter record (null or an object) and the name.
using ChangeScene = std::function<void(const nlohmann::json& params, const std::string& scene)>;

// Where the screens ask to go next: the scene manager fills the scene parts,
// start-up the advertisement parts.
struct Navigator {
  // Set by the scene manager; screens and the loading window ask it for changes.
  ChangeScene changeScene;
  // Set by the scene manager: loads the pictures of these scenes (or of the
  // windows registered under a name of their own) in the coming frames, ahead
  // of a change to them, and keeps them loaded until the next call.
  std::function<void(const std::vector<std::string>& scenes)> preloadScene;
  // Asks the advertisement rotation for an interstitial when one is due.
  std::function<void()> showInterBanner;
  // The rotation's own show(period); empty until the rotation exists.
  std::function<void(int period)> showAdvertisement;
};

struct AppContext {
  Layout layout;
  Services services;
  Navigator navigator;
};

}  // namespace app
