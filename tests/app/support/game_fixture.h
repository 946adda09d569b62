// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A complete install in a temporary folder for start-up, intro and binary
// tests: resources/ with the shipped service settings and a small words.db,
// and an empty data/ folder for savedata.db.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/scene_manager.h"
#include "app/startup.h"
#include "app/support/word_fixture.h"
#include "engine/device_info.h"
#include "engine/engine.h"
#include "engine/sdl/native_ui.h"
#include "protocol/service_config.h"
#include "support/temp_dir.h"

namespace brind_test {

// The service settings with no environment overrides, whatever the test's
// environment holds.
protocol::EnvLookup noEnvironment();

struct GameInstall {
  GameInstall();

  TempDir dir;
  std::filesystem::path resources = dir / "resources";
  std::filesystem::path data = dir / "data";
  WordFixture words = WordFixture::numbered(16, 3);
  engine::DeviceOverrides device;  // Linux, Russian, country RU, a fixed identifier

  std::filesystem::path wordsDb() const { return resources / "words.db"; }
  std::filesystem::path savedata() const { return data / "savedata.db"; }
  protocol::ServiceKeys keys() const;
  // Start-up options for this install; the scenes are the caller's.
  app::StartupOptions options() const;
};

// An engine on the manual clock with recorded alerts, and a game on it.
struct LaunchedGame {
  explicit LaunchedGame(const GameInstall& install, int pixelWidth = 1366, int pixelHeight = 768,
                        app::SceneRegistry scenes = {},
                        const std::function<void(app::StartupOptions&)>& adjust = {});
  ~LaunchedGame();

  engine::Engine engine;
  engine::HeadlessNativeUi ui{engine};
  std::unique_ptr<app::Application> game;

  app::AppContext& ctx() { return game->context(); }
};

// The stand-in menu and a "game" scene that shows one rectangle.
app::SceneRegistry menuAndGame();

}  // namespace brind_test
