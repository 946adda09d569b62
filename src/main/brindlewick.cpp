// SPDX-License-Identifier: GPL-3.0-or-later
// The game binary: parses the options, puts the engine together, runs
// start-up and then the window loop, the automation driver or a headless run.
#include <filesystem>
#include <iostream>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/command_line.h"
#include "app/l10n.h"
#include "app/startup.h"
#include "engine/device_info.h"
#include "engine/file_locations.h"
#include "engine/log.h"
#include "engine/runner/platform_runner.h"
#include "engine/sdl/window_state_file.h"
#include "engine/system_text.h"
#include "main/game_scenes.h"
#include "menu/notification_popup.h"
#include "online/marquell.h"
#include "online/online_services.h"

namespace {

std::string sceneNames(const app::SceneRegistry& registry) {
  std::string names;
  for (const auto& name : registry.names()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// Pictures are decoded on worker threads, a few megabytes at a time. glibc
// raises its threshold for handing large blocks back to the system each time
// such a block is freed, after which the next ones stay in the worker's own
// heap for good: the menu took 110 MB instead of 60. A fixed threshold keeps
// every block of a megabyte or more mapped on its own and returned when freed.
void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// Everything the running game is made of. A browser page goes on running the
// game after main has returned, so this lives on the heap and is let go of
// only where the run really ends with main.
struct RunningGame {
  explicit RunningGame(const engine::PlatformOptions& platform) : runner(platform) {}
  engine::PlatformRunner runner;
  std::optional<engine::FileLocations> folders;
  std::shared_ptr<online::OnlineServices> services;
  std::unique_ptr<app::Application> game;
};

}  // namespace

int main(int systemArgc, char** systemArgv) {
  returnLargeBlocksWhenFreed();
  // Every argument as UTF-8, as the folders and files it names are read.
  std::vector<std::string> arguments = engine::utf8Arguments(systemArgc, systemArgv);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = int(arguments.size());
  const char* program = argc > 0 ? argv[0] : "brindlewick";
  app::CommandLine options = app::parseCommandLine(argc, argv.data());
  if (options.help) {
    std::cout << app::usage(program);
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "brindlewick: " << options.error << '\n' << app::usage(program);
    return 2;
  }
  auto onlineServices = std::make_shared<menu::OnlineServicesSlot::element_type>();
  app::SceneRegistry scenes = game::allScenes(onlineServices);
  if (options.scene && !scenes.has(*options.scene)) {
    std::cerr << "brindlewick: --scene: no scene \"" << *options.scene
              << "\"; there are: " << sceneNames(scenes) << '\n';
    return 2;
  }
  if (!options.locations.resourceDir) {
    options.locations.resourceDir =
        engine::findResourceDir(engine::LocationSources::system().executable);
    options.platform.resourceDir = engine::utf8FromPath(*options.locations.resourceDir);
  }

  try {
    const engine::DeviceInfo device(options.device);
    options.platform.windowTitle =
        app::l10n::textIn(app::l10n::languageCode(device.language()), "game_name");
    options.platform.windowStateFile =
        engine::utf8FromPath(engine::windowStateFile(engine::configDirFor(options.locations)));
    auto running = std::make_unique<RunningGame>(options.platform);
    engine::PlatformRunner& runner = running->runner;
    std::optional<engine::FileLocations>& folders = running->folders;
    try {
      folders.emplace(options.locations);
    } catch (const engine::FolderError& e) {
      // A folder cannot be made (a file stands in its place, its parent is read-only).
      engine::log::error("brindlewick: %s", e.what());
      const std::string message =
          e.folder() == engine::FolderError::Folder::Caches
              ? "The game's cache folder cannot be made: " + engine::utf8FromPath(e.path1())
              : app::SettingsStoreError(e.path1(), e.what()).what();
      runner.ui().showAlert(app::Application::kAlertTitle, message, {"OK"}, [](int) {});
      return 1;
    }
    const engine::FileLocations& locations = *folders;

    app::StartupOptions startup;
    startup.resourceDir = locations.resourceDir();
    startup.documentsDir = locations.documentsDir();
    startup.temporaryDir = locations.temporaryDir();
    startup.device = device;
    if (options.scene) startup.firstScene = *options.scene;
    startup.firstSceneParams = options.params;
    startup.style = options.style;
    startup.languageGiven = options.device.language.has_value();
    startup.askBeforeQuitting = !options.platform.headless;
    startup.laterFilesArrived = runner.laterFilesArrived();
    startup.doublePictures = runner.chosenDoublePictures();
    online::installAdRotation(startup.hooks);
    // Owned by the run; the menu's slot only looks at them.
    running->services = online::installOnlineServices(startup.hooks);
    *onlineServices = running->services;

    running->game =
        std::make_unique<app::Application>(runner.engine(), std::move(scenes), std::move(startup));
    app::Application& game = *running->game;
    try {
      game.start();
    } catch (const app::StartupError& e) {
      runner.ui().showAlert(app::Application::kAlertTitle, e.what(), {"OK"}, [](int) {});
      return 1;
    }
    const int exitCode = runner.run([&game] { return game.appState(); });
    // The page's frames own it now.
    if (runner.runsAfterReturn()) static_cast<void>(running.release());
    return exitCode;
  } catch (const std::exception& e) {
    engine::log::error("brindlewick: %s", e.what());
    return 1;
  }
}
