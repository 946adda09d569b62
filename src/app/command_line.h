// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of the game binary:
//   brindlewick [--headless] [--driver] [--check-redraw] [--data-dir DIR] [--resources DIR]
//               [--platform NAME] [--language CODE] [--country CODE] [--seed N]
//               [--epoch SECONDS] [--window WxH] [--scene NAME [--params JSON]]
// A value may also be joined with "=" (--seed=42).
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/device_info.h"
#include "engine/file_locations.h"
#include "engine/runner/platform_runner.h"

namespace app {

struct CommandLine {
  engine::PlatformOptions platform;  // headless, driver, seed, epoch, window size
  engine::LocationOverrides locations;
  engine::DeviceOverrides device;  // platform, language, country
  // The scene the intro hands over to instead of "menu", with its record.
  std::optional<std::string> scene;
  nlohmann::json params;  // null unless --params
  // A background style to store (with its hash) at start-up, as the settings
  // window does: for screenshots and trying the backgrounds out.
  std::optional<int64_t> style;
  bool help = false;
  std::string error;  // the first malformed option; empty when all are fine
};

CommandLine parseCommandLine(int argc, const char* const* argv);
std::string usage(std::string_view program);

}  // namespace app
