// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small file in which the window remembers its size, position, maximised
// and full-screen state between runs. It is not the player's save: losing it
// only means the next start opens the window afresh, so every fault in it
// (missing, unreadable, malformed, nonsensical sizes) reads as "nothing
// remembered".
#include <filesystem>
#include <optional>

#include "engine/sdl/window_placement.h"

namespace engine {

// The file's usual place: window.json in the game's folder of the player's
// configuration (`configDir`, see FileLocations).
std::filesystem::path windowStateFile(const std::filesystem::path& configDir);

std::optional<WindowState> readWindowState(const std::filesystem::path& file);

// Writes through a temporary file and a rename, so a crash mid-way leaves the
// old state; creates the folder. False (and the reason on stderr) on failure.
bool writeWindowState(const std::filesystem::path& file, const WindowState& state);

}  // namespace engine
