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
#include "app/placeholder_menu.h"
#include "app/startup.h"
#include "engine/device_info.h"
#include "engine/file_locations.h"
#include "engine/platform.h"
#include "engine/window_state_file.h"

// Each area with screens offers scene_registration.h with its registerScenes;
// an area that is not built yet has no header and registers nothing.
#if __has_include("boards/scene_registration.h")
#include "boards/scene_registration.h"
#define BRIND_BOARD_SCENES 1
#endif
#if __has_include("screens/scene_registration.h")
#include "screens/scene_registration.h"
#define BRIND_SCREEN_SCENES 1
#endif
#if __has_include("menu/scene_registration.h")
#include "menu/notification_popup.h"
#include "menu/scene_registration.h"
#define BRIND_MENU_SCENES 1
#endif
// The online services fill their start-up hooks once they are built.
#if __has_include("online/marquell.h")
#include "online/marquell.h"
#define BRIND_AD_ROTATION 1
#endif
#if __has_include("online/online_services.h")
#include "online/online_services.h"
#define BRIND_ONLINE_SERVICES 1
#endif

namespace {

#ifdef BRIND_MENU_SCENES
// The menu is registered before start-up builds the online services; main
// fills this in once they exist, and the notification popup reads it then.
using OnlineServicesSlot = menu::OnlineServicesSlot;
#else
using OnlineServicesSlot = std::shared_ptr<int>;  // nothing reads it
#endif

app::SceneRegistry allScenes([[maybe_unused]] const OnlineServicesSlot& onlineServices) {
  app::SceneRegistry registry;
#ifndef BRIND_MENU_SCENES
  app::registerPlaceholderMenu(registry);  // until the menu area exists
#endif
#ifdef BRIND_BOARD_SCENES
  boards::registerScenes(registry);
#endif
#ifdef BRIND_SCREEN_SCENES
  screens::registerScenes(registry);
#endif
#ifdef BRIND_MENU_SCENES
  menu::MenuHooks menuHooks;
  menuHooks.allowNotifications = menu::notificationHook(onlineServices);
  menu::registerScenes(registry, std::move(menuHooks));
#endif
  return registry;
}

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

}  // namespace

int main(int argc, char** argv) {
  returnLargeBlocksWhenFreed();
  const char* program = argc > 0 ? argv[0] : "brindlewick";
  app::CommandLine options = app::parseCommandLine(argc, argv);
  if (options.help) {
    std::cout << app::usage(program);
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "brindlewick: " << options.error << '\n' << app::usage(program);
    return 2;
  }
  auto onlineServices = std::make_shared<OnlineServicesSlot::element_type>();
  app::SceneRegistry scenes = allScenes(onlineServices);
  if (options.scene && !scenes.has(*options.scene)) {
    std::cerr << "brindlewick: --scene: no scene \"" << *options.scene
              << "\"; there are: " << sceneNames(scenes) << '\n';
    return 2;
  }
  if (!options.locations.resourceDir) {
    options.locations.resourceDir =
        engine::findResourceDir(engine::LocationSources::system().executable);
    options.platform.resourceDir = options.locations.resourceDir->string();
  }

  try {
    const engine::DeviceInfo device(options.device);
    options.platform.windowTitle =
        app::l10n::textIn(app::l10n::languageCode(device.language()), "game_name");
    options.platform.windowStateFile =
        engine::windowStateFile(engine::configDirFor(options.locations)).string();
    engine::PlatformRunner runner(options.platform);
    std::optional<engine::FileLocations> folders;
    try {
      folders.emplace(options.locations);
    } catch (const std::filesystem::filesystem_error& e) {
      // The data folder cannot be made (a file stands in its place, its parent is read-only).
      std::cerr << "brindlewick: " << e.what() << '\n';
      const app::SettingsStoreError cannotSave(e.path1(), e.what());
      runner.ui().showAlert(app::Application::kAlertTitle, cannotSave.what(), {"OK"}, [](int) {});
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
#ifdef BRIND_AD_ROTATION
    online::installAdRotation(startup.hooks);
#endif
#ifdef BRIND_ONLINE_SERVICES
    [[maybe_unused]] auto services = online::installOnlineServices(startup.hooks);
#ifdef BRIND_MENU_SCENES
    *onlineServices = services;
#endif
#endif

    app::Application game(runner.engine(), std::move(scenes), std::move(startup));
    try {
      game.start();
    } catch (const app::StartupError& e) {
      runner.ui().showAlert(app::Application::kAlertTitle, e.what(), {"OK"}, [](int) {});
      return 1;
    }
    return runner.run([&game] { return game.appState(); });
  } catch (const std::exception& e) {
    std::cerr << "brindlewick: " << e.what() << '\n';
    return 1;
  }
}
