// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/support/game_fixture.h"

#include "app/support/stand_in_menu.h"
#include "engine/display.h"

namespace brind_test {

protocol::EnvLookup noEnvironment() {
  return [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
}

GameInstall::GameInstall() {
  std::filesystem::create_directories(resources / "config");
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(
      std::filesystem::path(BRIND_SOURCE_DIR) / "assets" / "config" / "services.ini",
      resources / "config" / "services.ini");
  writeWordsDb(wordsDb(), words);
  // The built fonts, for the runs that draw; a test may put others in their place.
  std::filesystem::create_directory_symlink(std::filesystem::path(BRIND_RESOURCE_DIR) / "fonts",
                                            resources / "fonts");
  device.platform = engine::Platform::Linux;
  device.model = "Test board";
  device.deviceIdentifier = "0123456789abcdef";
  device.language = "ru-RU";
  device.country = "RU";
}

protocol::ServiceKeys GameInstall::keys() const {
  return protocol::ServiceConfig::load(resources / "config" / "services.ini", noEnvironment())
      .keys();
}

app::StartupOptions GameInstall::options() const {
  app::StartupOptions options;
  options.resourceDir = resources;
  options.documentsDir = data;
  options.temporaryDir = dir.path();
  options.device = engine::DeviceInfo(device);
  options.environment = noEnvironment();
  return options;
}

LaunchedGame::LaunchedGame(const GameInstall& install, int pixelWidth, int pixelHeight,
                           app::SceneRegistry scenes,
                           const std::function<void(app::StartupOptions&)>& adjust)
    : engine(engine::Engine::ClockMode::Manual, pixelWidth, pixelHeight) {
  engine.ui = &ui;
  // A registry without names means the caller kept the default argument.
  if (scenes.names().empty()) scenes = menuAndGame();
  app::StartupOptions options = install.options();
  if (adjust) adjust(options);
  game = std::make_unique<app::Application>(engine, std::move(scenes), std::move(options));
}

LaunchedGame::~LaunchedGame() {
  // The game goes first, while engine.ui still points to a live object. The pointer is then
  // cleared because ui, declared after engine, is destroyed before it.
  game.reset();
  engine.ui = nullptr;
}

app::SceneRegistry menuAndGame() {
  app::SceneRegistry scenes;
  registerStandInMenu(scenes);
  scenes.addBuilder("game", [](app::AppContext& ctx, const nlohmann::json&) {
    auto screen = engine::newGroup();
    engine::newRect(screen.get(), ctx.layout.center_x, ctx.layout.center_y, 100, 100)->name =
        "board";
    return screen;
  });
  return scenes;
}

}  // namespace brind_test
