// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's diagnostics: one channel (standard error), one line per message,
// written exactly as given, so that what scripts and tests read there stays
// the same. The BRIND_LOG environment variable chooses the least important
// level still written: off, error, warning, info (when unset) or debug.
#include <optional>
#include <string_view>

namespace engine::log {

enum class Level { Off, Error, Warning, Info, Debug };

// The level a BRIND_LOG value names; nothing for a name it does not know.
std::optional<Level> parseLevel(std::string_view name);
// The level BRIND_LOG asks for now; info when it is unset or unknown.
Level threshold();
bool shown(Level level);

// printf-style; the line ends are added.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine::log
