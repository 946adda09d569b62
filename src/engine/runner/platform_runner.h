// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner that puts the engine together: the event loop and its clock, the
// drawing, the sound and the native widgets, for a window or for a headless
// run (manual clock, off-screen drawing, silent sound, recorded alerts), and
// the loop that drives it: the window's, the automation driver's on standard
// input and output, or a plain headless one.
//
// (The class is not called Platform: that name is the device's platform kind
// in engine/device_info.h.)
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/services.h"

namespace engine {

class Driver;
class Video;
struct VideoConfig;

struct PlatformOptions {
  bool headless = false;
  bool driver = false;      // the automation driver on stdin/stdout (headless only)
  std::string resourceDir;  // empty: <folder of the executable>/../resources
  int pixelWidth = 1366, pixelHeight = 768;
  // A window opens at pixelWidth x pixelHeight only when a size was asked
  // for; otherwise it fits the display or takes the size it was left at.
  bool sizeGiven = false;
  std::string windowTitle = "Brindlewick HD";
  std::string windowStateFile;  // where the window remembers itself; empty: nowhere
  uint64_t seed = 0;            // random numbers; 0: chosen from the time
  // Headless tests fix the wall clock: it then starts at `epoch` seconds and
  // moves on with engine time.
  std::optional<int64_t> epoch;
  bool fullscreen = false;
  // Headless: every frame is drawn (only where it changed) and compared now
  // and then with the same frame drawn whole; differences go to stderr.
  bool checkRedraw = false;
  // A headless run without the driver stops after this much engine time.
  double headlessLimitMs = 60.0 * 60.0 * 1000.0;
};

// The runner's own command-line options; everything else is left in `rest`
// (program name first) for the game:
//   --headless  --driver (implies --headless)  --resources DIR  --window WxH
//   --seed N  --epoch SECONDS  --fullscreen  --check-redraw (implies --headless)
// Values may also be joined with "=" (--seed=42).
struct PlatformArgs {
  PlatformOptions options;
  std::vector<std::string> rest;
  std::string error;  // set when an option or its value is malformed
};
PlatformArgs parsePlatformArgs(int argc, const char* const* argv);

class PlatformRunner {
 public:
  // Throws std::runtime_error when a window was asked for and none opens.
  explicit PlatformRunner(PlatformOptions options);
  ~PlatformRunner();
  PlatformRunner(const PlatformRunner&) = delete;
  PlatformRunner& operator=(const PlatformRunner&) = delete;

  Engine& engine() { return *engine_; }
  // nullptr only in a headless run whose off-screen drawing failed to start.
  Video* video() { return video_.get(); }
  Audio& audio() { return *audio_; }
  NativeUi& ui() { return *ui_; }
  const PlatformOptions& options() const { return options_; }
  const std::string& resourceDir() const { return options_.resourceDir; }
  uint64_t seed() const { return seed_; }

  // Runs until the game quits; gives engine.quit's exit code. appState fills
  // the "app" member of the driver's dumps. In a browser page it returns at
  // once: the page's frames run the game from then on, so the runner and
  // everything the game uses must outlive the caller (runsAfterReturn).
  int run(std::function<nlohmann::json()> appState = {});
  bool runsAfterReturn() const;
  // Where files come after the start (a browser page fetches most of its
  // pictures while the game runs): whether they are all in. Empty where every
  // file is there from the start.
  std::function<bool()> laterFilesArrived() const;
  // Where the platform has already chosen the pictures' density (a page
  // fetches only the pictures of one): true for the "@2x" ones. Empty where
  // the game chooses by the screen.
  std::optional<bool> chosenDoublePictures() const;
  // The automation driver on any pair of streams.
  int runDriver(std::istream& in, std::ostream& out, std::function<nlohmann::json()> appState = {});

 private:
  int runWindow();
  // Waits while the screen is still and nothing is due; false when something is.
  bool sleepUntilDue();
  int runHeadless();
  int runPage(std::function<nlohmann::json()> appState);
  void pageFrame();
  void startRedrawCheck(VideoConfig config);

  PlatformOptions options_;
  uint64_t seed_ = 0;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Renderer> redrawCheck_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<NativeUi> ui_;
  std::unique_ptr<Driver> pageDriver_;  // a page's driver function, steering this run

  friend struct PageExports;
};

}  // namespace engine
