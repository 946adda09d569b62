// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/window_state_file.h"
#include "engine/log.h"
#include "engine/system_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace engine {
namespace fs = std::filesystem;
namespace {

// Larger than any display; anything beyond is damage, not a window.
constexpr int kLargestSide = 1 << 15;

bool sensible(const WindowRect& r) {
  auto within = [](int v) { return v > -kLargestSide && v < kLargestSide; };
  return r.width > 0 && r.height > 0 && r.width < kLargestSide && r.height < kLargestSide &&
         within(r.x) && within(r.y);
}

}  // namespace

fs::path windowStateFile(const fs::path& configDir) {
  return configDir / "window.json";
}

std::optional<WindowState> readWindowState(const fs::path& file) {
  // A pipe or a device in its place would hold the start up before any window.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto integer = [&](const char* key) -> std::optional<int> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<int64_t>();
    if (v < -kLargestSide || v > kLargestSide) return std::nullopt;
    return int(v);
  };
  auto flag = [&](const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
  };
  auto x = integer("x"), y = integer("y"), w = integer("width"), h = integer("height");
  if (!x || !y || !w || !h) return std::nullopt;
  WindowState state{{*x, *y, *w, *h}, flag("maximized"), flag("fullscreen")};
  if (!sensible(state.normal)) return std::nullopt;
  return state;
}

bool writeWindowState(const fs::path& file, const WindowState& state) {
  const nlohmann::json json = {{"x", state.normal.x},          {"y", state.normal.y},
                               {"width", state.normal.width},  {"height", state.normal.height},
                               {"maximized", state.maximized}, {"fullscreen", state.fullscreen}};
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  fs::path partial = file;
  partial += ".new";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out.flush()) {
      log::warning("window: cannot write %s", utf8FromPath(partial).c_str());
      fs::remove(partial, error);
      return false;
    }
  }
  fs::rename(partial, file, error);
  if (error) {
    log::warning("window: cannot write %s: %s", utf8FromPath(file).c_str(),
                 error.message().c_str());
    fs::remove(partial, error);
    return false;
  }
  return true;
}

}  // namespace engine
