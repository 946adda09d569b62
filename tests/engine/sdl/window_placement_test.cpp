// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/window_placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "engine/sdl/window_state_file.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

TEST(WindowPlacement, TheFirstWindowIsTheLargest16By9ThatFitsCentred) {
  struct Case {
    const char* what;
    WindowRect usable;
    WindowFrame frame;
    WindowRect expected;
  };
  const Case cases[] = {
      {"a 16:9 screen", {0, 0, 1920, 1080}, {}, {0, 0, 1920, 1080}},
      {"a panel at the top takes height", {0, 27, 1920, 1053}, {}, {24, 27, 1872, 1053}},
      // 1366 x 768 less a panel and a title bar: the frame fits, the bottom shows.
      {"a laptop with a title bar", {0, 0, 1366, 740}, {1, 30, 1, 1}, {53, 30, 1260, 709}},
      {"a tall screen", {0, 0, 1080, 1920}, {}, {0, 656, 1080, 607}},
      {"a second display to the right", {1920, 100, 1280, 1024}, {}, {1920, 252, 1280, 720}},
      // The width limits a 4:3 screen: all of it, less the thin borders.
      {"a 4:3 screen with thin borders", {0, 0, 1024, 768}, {2, 24, 2, 2}, {2, 108, 1020, 573}},
      {"a 4:3 screen without borders", {0, 0, 1024, 768}, {}, {0, 96, 1024, 576}},
  };
  for (const auto& c : cases) {
    const WindowRect r = largestWidescreen(c.usable, c.frame);
    EXPECT_EQ(r, c.expected) << c.what << ": " << r.x << "," << r.y << " " << r.width << "x"
                             << r.height;
    EXPECT_LT(std::abs(r.width * 9 - r.height * 16), 16) << c.what << ": 16:9 to the pixel";
  }
  EXPECT_EQ(largestWidescreen({0, 0, 15, 100}).width, 0);
}

// Two displays side by side; the opening one is the first.
class WindowPlacementStart : public testing::Test {
 protected:
  PlacementRequest request = [] {
    PlacementRequest twoDisplays;
    twoDisplays.usableAreas = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    return twoDisplays;
  }();
};

TEST_F(WindowPlacementStart, AWindowLeftOnAnyDisplayComesBackAsItWas) {
  const WindowState left[] = {
      {{100, 80, 1280, 720}, false, false},
      {{2000, 50, 1000, 700}, true, false},  // on the second display, maximised
      {{300, 200, 800, 450}, false, true},
  };
  for (const auto& state : left) {
    request.remembered = state;
    EXPECT_EQ(placeWindow(request), state);
  }
}

TEST_F(WindowPlacementStart, AWindowThatNoLongerFitsIsPlacedAfresh) {
  const WindowRect fresh{27, 0, 1866, 1050};
  const WindowRect gone[] = {
      {3300, 0, 800, 600},   // a display that was unplugged
      {1500, 0, 800, 600},   // across the two displays
      {0, 0, 2560, 1440},    // larger than any display now
      {-40, 100, 800, 600},  // partly off the left edge
  };
  for (const auto& normal : gone) {
    request.remembered = WindowState{normal, true, true};
    const WindowState placed = placeWindow(request);
    EXPECT_EQ(placed.normal, fresh) << normal.x << "," << normal.y;
    EXPECT_FALSE(placed.maximized);
    EXPECT_FALSE(placed.fullscreen);
  }
}

TEST_F(WindowPlacementStart, AnAskedSizeWinsOverTheRememberedWindow) {
  request.remembered = WindowState{{100, 80, 1280, 720}, true, true};
  request.askedSize = {{800, 600}};
  const WindowState placed = placeWindow(request);
  EXPECT_EQ(placed.normal, (WindowRect{560, 225, 800, 600}));
  EXPECT_FALSE(placed.maximized);
  EXPECT_FALSE(placed.fullscreen);
}

TEST(WindowPlacement, WithoutADisplayTheAskedOrUsualSizeStands) {
  EXPECT_EQ(placeWindow({}).normal, (WindowRect{0, 0, 1366, 768}));
  PlacementRequest asked;
  asked.askedSize = {{1000, 600}};
  EXPECT_EQ(placeWindow(asked).normal, (WindowRect{0, 0, 1000, 600}));
}

TEST(WindowPlacement, AnAskedSizeBelowTheMinimumIsRaisedToIt) {
  const struct {
    std::pair<int, int> asked, opened;
  } cases[] = {
      {{300, 200}, {800, 450}},   {{640, 360}, {800, 450}},
      {{1200, 300}, {1200, 450}}, {{700, 900}, {800, 900}},  // a tall window keeps its height
      {{800, 450}, {800, 450}},
  };
  for (const auto& c : cases) {
    PlacementRequest request;
    request.usableAreas = {{0, 0, 1920, 1080}};
    request.askedSize = c.asked;
    const WindowRect r = placeWindow(request).normal;
    EXPECT_EQ(std::pair(r.width, r.height), c.opened) << c.asked.first << "x" << c.asked.second;
  }
}

// ---- The file the window remembers itself in

class WindowStateFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("window_state-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(file()) << text;
  }
  fs::path file() const { return windowStateFile(dir / "config"); }
  fs::path dir;
};

TEST_F(WindowStateFileTest, WhatIsWrittenReadsBackAndTheFolderIsMade) {
  const WindowState state{{-1200, 40, 1024, 576}, true, false};
  ASSERT_TRUE(writeWindowState(file(), state));
  EXPECT_EQ(readWindowState(file()), state);
  EXPECT_FALSE(fs::exists(file().string() + ".new"));
  const WindowState again{{0, 0, 800, 450}, false, true};
  ASSERT_TRUE(writeWindowState(file(), again));
  EXPECT_EQ(readWindowState(file()), again);
}

// A pipe in its place has no writer: opening it to read would wait forever,
// before any window opens. A folder in its place reads as nothing too.
TEST_F(WindowStateFileTest, APipeOrAFolderInItsPlaceReadsAsNothingRememberedAtOnce) {
  fs::create_directories(file().parent_path());
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [this] { return readWindowState(file()); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "reading the pipe waited";
    const int unblock = ::open(file().c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) ::close(unblock);
  }
  EXPECT_FALSE(reading.get());
  fs::remove(file());
  fs::create_directory(file());
  EXPECT_FALSE(readWindowState(file()));
}

TEST_F(WindowStateFileTest, AnyDamageReadsAsNothingRemembered) {
  EXPECT_FALSE(readWindowState(file()));  // missing
  const char* damaged[] = {
      "",
      "not json",
      "[1, 2, 3]",
      R"({"x": 0, "y": 0, "width": 800})",
      R"({"x": 0, "y": 0, "width": "800", "height": 450})",
      R"({"x": 0, "y": 0, "width": 0, "height": 450})",
      R"({"x": 0, "y": 0, "width": 800, "height": -450})",
      R"({"x": 0, "y": 0, "width": 800.5, "height": 450})",
      R"({"x": 99999999999, "y": 0, "width": 800, "height": 450})",
      R"({"x": 0, "y": 0, "width": 900000, "height": 450})",
  };
  for (const char* text : damaged) {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
    EXPECT_FALSE(readWindowState(file())) << text;
  }
}

TEST_F(WindowStateFileTest, AFolderThatCannotBeMadeFailsTheWrite) {
  write("");
  std::ofstream(dir / "config") << "a file, not a folder";
  EXPECT_FALSE(writeWindowState(file(), WindowState{{0, 0, 800, 450}}));
}

}  // namespace
