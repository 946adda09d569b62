// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runner/platform_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/headless/silent_audio.h"
#include "engine/sdl/native_ui.h"
#include "engine/sdl/video.h"

namespace {

using nlohmann::json;

engine::PlatformArgs parse(std::vector<const char*> args) {
  args.insert(args.begin(), "brindlewick");
  return engine::parsePlatformArgs(static_cast<int>(args.size()), args.data());
}

TEST(PlatformArgsTest, ReadsItsOwnOptionsAndLeavesTheRestForTheGame) {
  auto parsed = parse({"--driver", "--resources", "/r", "--window=800x600", "--seed", "42",
                       "--epoch=1700000000", "--data-dir", "/d", "--fullscreen"});
  EXPECT_EQ(parsed.error, "");
  const auto& o = parsed.options;
  EXPECT_TRUE(o.driver);
  EXPECT_TRUE(o.headless);  // the driver always runs headless
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.resourceDir, "/r");
  EXPECT_EQ(o.pixelWidth, 800);
  EXPECT_EQ(o.pixelHeight, 600);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.epoch, 1700000000);
  EXPECT_EQ(parsed.rest, (std::vector<std::string>{"brindlewick", "--data-dir", "/d"}));
}

TEST(PlatformArgsTest, MalformedValuesAreReported) {
  const std::vector<std::vector<const char*>> cases = {
      {"--window", "800"}, {"--window=0x600"}, {"--seed", "-1"},   {"--seed"},
      {"--epoch", "x"},    {"--resources"},    {"--headless=yes"},
  };
  for (const auto& args : cases) {
    auto parsed = parse(args);
    EXPECT_NE(parsed.error, "") << args[0];
  }
  EXPECT_FALSE(parse({}).options.headless);
}

engine::PlatformOptions headless() {
  engine::PlatformOptions options;
  options.headless = true;
  options.resourceDir = BRIND_RESOURCE_DIR;
  options.pixelWidth = 320;
  options.pixelHeight = 240;
  options.seed = 99;
  return options;
}

TEST(PlatformRunnerTest, AHeadlessRunIsSilentRecordsAlertsAndKeepsAManualClock) {
  engine::PlatformRunner runner(headless());
  EXPECT_EQ(runner.engine().clockMode(), engine::Engine::ClockMode::Manual);
  EXPECT_NE(dynamic_cast<engine::SilentAudio*>(&runner.audio()), nullptr);
  EXPECT_NE(dynamic_cast<engine::HeadlessNativeUi*>(&runner.ui()), nullptr);
  EXPECT_EQ(runner.engine().audio, &runner.audio());
  EXPECT_EQ(runner.engine().ui, &runner.ui());
  ASSERT_NE(runner.video(), nullptr);
  EXPECT_EQ(runner.engine().renderer, runner.video());
}

TEST(PlatformRunnerTest, AFixedEpochStartsTheWallClockAndEngineTimeMovesIt) {
  auto options = headless();
  options.epoch = 1700000000;
  engine::PlatformRunner runner(options);
  EXPECT_EQ(runner.engine().wallSeconds(), 1700000000);
  runner.engine().advance(2500);
  EXPECT_EQ(runner.engine().wallSeconds(), 1700000002);
}

TEST(PlatformRunnerTest, AnEpochAtTheEndOfTimeHoldsThereAsEngineTimeMovesOn) {
  auto options = headless();
  options.epoch = INT64_MAX - 1;
  engine::PlatformRunner runner(options);
  runner.engine().advance(3000);
  EXPECT_EQ(runner.engine().wallSeconds(), INT64_MAX);
}

TEST(PlatformRunnerTest, TheSameSeedGivesTheSameRandomNumbers) {
  auto draws = [](uint64_t seed) {
    auto options = headless();
    options.seed = seed;
    engine::PlatformRunner runner(options);
    std::vector<int64_t> out;
    for (int i = 0; i < 5; ++i) out.push_back(runner.engine().random().between(1, 1000000));
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

TEST(PlatformRunnerTest, TheDriverTakesAShotOfTheFrameAsAPng) {
  engine::PlatformRunner runner(headless());
  auto button = engine::newRect(&runner.engine().stage(), 100, 100, 50, 50);
  button->fill = {1, 0, 0, 1};
  auto path = std::filesystem::temp_directory_path() /
              ("brind-shot-" + std::to_string(::getpid()) + ".png");

  std::istringstream in("advance 100\nshot " + path.string() + "\nquit\n");
  std::ostringstream out;
  EXPECT_EQ(runner.runDriver(in, out, [] { return json{{"screen", "none"}}; }), 0);

  std::istringstream lines(out.str());
  std::string line;
  std::vector<json> replies;
  while (std::getline(lines, line)) replies.push_back(json::parse(line));
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[1]["ok"], true) << replies[1].dump();

  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  file.read(reinterpret_cast<char*>(head.data()), head.size());
  ASSERT_TRUE(file) << "no PNG written";
  file.close();  // Windows removes no file that is open
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), head.begin()));
  auto be32 = [&](size_t at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 320);  // the frame is the run's pixel size
  EXPECT_EQ(be32(20), 240);
  std::filesystem::remove(path);
}

TEST(PlatformRunnerTest, AHeadlessRunWithoutTheDriverEndsWithTheGamesExitCode) {
  engine::PlatformRunner runner(headless());
  runner.engine().performWithDelay(500,
                                   [&](const engine::TimerEvent&) { runner.engine().quit(3); });
  EXPECT_EQ(runner.run(), 3);
  EXPECT_NEAR(runner.engine().now(), 500, engine::Engine::kFrameMs);
}

TEST(PlatformRunnerTest, AHeadlessRunThatNeverQuitsStopsAtItsLimit) {
  auto options = headless();
  options.headlessLimitMs = 1000;
  engine::PlatformRunner runner(options);
  EXPECT_EQ(runner.run(), 0);
  EXPECT_GE(runner.engine().now(), 1000);
  EXPECT_LT(runner.engine().now(), 1000 + engine::Engine::kFrameMs);
}

// SDL's dummy video driver gives a window without a display, so the window
// loop itself runs here, on the real clock.
TEST(PlatformRunnerTest, AWindowRunEndsWithTheGamesExitCode) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto options = headless();
  options.headless = false;
  std::unique_ptr<engine::PlatformRunner> runner;
  try {
    runner = std::make_unique<engine::PlatformRunner>(options);
  } catch (const std::runtime_error& error) {
    GTEST_SKIP() << error.what();
  }
  EXPECT_EQ(runner->engine().clockMode(), engine::Engine::ClockMode::Real);
  EXPECT_NE(dynamic_cast<engine::SdlNativeUi*>(&runner->ui()), nullptr);
  runner->engine().performWithDelay(100,
                                    [&](const engine::TimerEvent&) { runner->engine().quit(5); });
  EXPECT_EQ(runner->run(), 5);
  EXPECT_GE(runner->engine().now(), 100);
}

}  // namespace
