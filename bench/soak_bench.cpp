// SPDX-License-Identifier: GPL-3.0-or-later
// A long run of the real game, headless on the manual clock: a bot plays relax
// boards through the real screens (pair pop-ups, loading window, interstitial,
// scene changes, silent sound) by tapping each drawn pair, and reads the
// process's resident memory and open descriptors at the first board, after one
// board (once every screen of the loop has been built: fonts at each size are
// open by then) and after the last. From there, over 1,000 boards, the memory
// must grow by less than 1 MB and no descriptor may stay open, or the run fails.
//
//   build/release/bench/soak_bench [BOARDS]   (1000 unless given)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/display.h"
#include "engine/file_locations.h"
#include "engine/runner/platform_runner.h"
#include "main/game_scenes.h"
#include "menu/notification_popup.h"
#include "online/marquell.h"
#include "online/online_services.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMostGrowthKb = 1024;
constexpr double kBetweenTapsMs = 150;
constexpr double kAfterWrongPairMs = 600;  // the wrong pair's pause is 500 ms
constexpr double kWaitStepMs = 100;
// A board that has not come after this long means the bot is stuck.
constexpr double kLongestWaitMs = 60'000;

long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// What each open descriptor is open on, by number; the listing's own is left out.
std::map<std::string, std::string> descriptors() {
  const std::string listing = "/proc/" + std::to_string(getpid()) + "/fd";
  std::map<std::string, std::string> open;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    const auto target = fs::read_symlink(entry.path(), gone).string();
    if (!gone && target != listing) open[entry.path().filename().string()] = target;
  }
  return open;
}

// Bytes in every file under the game's data folder (the save, its journal,
// the advertisement rotation's file).
long dataKb(const fs::path& data) {
  std::uintmax_t bytes = 0;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(data, ignored)) {
    if (entry.is_regular_file(ignored)) bytes += entry.file_size(ignored);
  }
  return static_cast<long>(bytes / 1024);
}

struct Snapshot {
  explicit Snapshot(const fs::path& data) : files(dataKb(data)) {}
  long kb = residentKb();
  std::map<std::string, std::string> open = descriptors();
  long files;

  void print(const std::string& when) const {
    std::printf("soak: %-18s RSS %6ld kB, %ld open descriptors, data files %ld kB\n", when.c_str(),
                kb, static_cast<long>(open.size()), files);
  }
};

struct Tile {
  int64_t category;  // the one it was drawn for
  std::vector<int64_t> categories;
  double x, y;
};

bool shareACategory(const Tile& a, const Tile& b) {
  return std::any_of(a.categories.begin(), a.categories.end(), [&](int64_t c) {
    return std::find(b.categories.begin(), b.categories.end(), c) != b.categories.end();
  });
}

void collectTiles(const engine::DisplayObject& object, std::vector<Tile>& tiles) {
  const auto& f = object.fields;
  if (object.name.rfind("tile-", 0) == 0 && f.contains("active") && f["active"] == 1) {
    const engine::Bounds b = object.contentBounds();
    tiles.push_back({f["correct_cat"].get<int64_t>(), f["categories"].get<std::vector<int64_t>>(),
                     (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
  }
  if (object.kind() == engine::Kind::Group || object.kind() == engine::Kind::Container) {
    for (const auto& child : static_cast<const engine::Group&>(object).children())
      collectTiles(*child, tiles);
  }
}

std::vector<Tile> activeTiles(engine::Engine& engine) {
  std::vector<Tile> tiles;
  collectTiles(engine.stage(), tiles);
  return tiles;
}

void tap(engine::Engine& engine, const Tile& tile) {
  engine.injectTap(tile.x, tile.y);
  engine.runFrame();
}

// Waits for a full board of 28 untouched tiles that has come to rest (a new
// screen slides in); false when none comes.
bool awaitBoard(engine::Engine& engine) {
  std::vector<Tile> before;
  for (double waited = 0; waited < kLongestWaitMs; waited += kWaitStepMs) {
    const auto tiles = activeTiles(engine);
    const bool resting =
        tiles.size() == 28 && before.size() == 28 &&
        std::equal(tiles.begin(), tiles.end(), before.begin(),
                   [](const Tile& a, const Tile& b) { return a.x == b.x && a.y == b.y; });
    if (resting) return true;
    before = tiles;
    engine.advance(kWaitStepMs);
  }
  return false;
}

// One wrong pair first (it costs a point and flashes both tiles), then every
// drawn pair: the two tiles of one category, so no word is stranded.
void clearBoard(engine::Engine& engine) {
  const auto tiles = activeTiles(engine);
  for (const auto& other : tiles) {
    if (shareACategory(tiles.front(), other)) continue;
    tap(engine, tiles.front());
    tap(engine, other);
    engine.advance(kAfterWrongPairMs);
    break;
  }
  std::map<int64_t, std::vector<Tile>> byCategory;
  for (const auto& tile : tiles) byCategory[tile.category].push_back(tile);
  for (const auto& [category, pair] : byCategory) {
    if (pair.size() < 2) continue;
    tap(engine, pair[0]);
    tap(engine, pair[1]);
    engine.advance(kBetweenTapsMs);
  }
}

}  // namespace

// Plays one board; false (with the reason on stderr) when the bot is stuck.
bool playBoard(engine::Engine& engine, int number) {
  if (!awaitBoard(engine)) {
    std::fprintf(stderr, "soak: no board %d after %.0f ms\n", number, kLongestWaitMs);
    return false;
  }
  clearBoard(engine);
  if (!activeTiles(engine).empty()) {
    std::fprintf(stderr, "soak: board %d was not cleared\n", number);
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  const int boards = argc > 1 ? std::atoi(argv[1]) : 1000;
  const fs::path data = fs::temp_directory_path() / ("soak-" + std::to_string(getpid()));
  fs::create_directories(data);

  engine::LocationOverrides overrides;
  overrides.resourceDir = BRIND_RESOURCE_DIR;
  overrides.dataDir = data;
  engine::FileLocations locations(overrides);
  engine::PlatformOptions options;
  options.headless = true;
  options.resourceDir = BRIND_RESOURCE_DIR;
  options.seed = 7;
  options.epoch = 1700000000;
  engine::PlatformRunner runner(options);
  engine::Engine& engine = runner.engine();

  auto onlineServices = std::make_shared<menu::OnlineServicesSlot::element_type>();
  app::StartupOptions startup;
  startup.resourceDir = locations.resourceDir();
  startup.documentsDir = locations.documentsDir();
  startup.temporaryDir = locations.temporaryDir();
  startup.firstScene = "relax";
  online::installAdRotation(startup.hooks);
  auto services = online::installOnlineServices(startup.hooks);
  *onlineServices = services;
  app::Application game(engine, game::allScenes(onlineServices), std::move(startup));
  game.start();

  if (!awaitBoard(engine)) return 2;
  Snapshot(data).print("first board");
  if (!playBoard(engine, 0) || !awaitBoard(engine)) return 2;
  const Snapshot start(data);
  start.print("after one board");
  for (int board = 1; board <= boards; ++board) {
    if (!playBoard(engine, board)) return 2;
    if (board % 100 == 0) Snapshot(data).print(std::to_string(board) + " more boards");
  }
  if (!awaitBoard(engine)) return 2;  // the next screen has been built too
  const Snapshot end(data);
  const long growthKb = end.kb - start.kb;
  std::printf("soak: %lld boards counted as played by the game, %.0f s of game time\n",
              static_cast<long long>(game.settings().getSetting("played_games").asNumber()),
              engine.now() / 1000);
  std::printf("soak: over %d boards RSS %+ld kB, open descriptors %+ld\n", boards, growthKb,
              static_cast<long>(end.open.size()) - static_cast<long>(start.open.size()));
  bool kept = false;
  for (const auto& [number, target] : end.open) {
    const auto before = start.open.find(number);
    if (before != start.open.end() && before->second == target) continue;
    std::printf("soak: still open since: %s -> %s\n", number.c_str(), target.c_str());
    kept = true;
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
  if (growthKb >= kMostGrowthKb || kept) {
    std::printf("soak: FAILED: the game grows as it plays\n");
    return 1;
  }
  return 0;
}
