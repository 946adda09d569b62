// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A look at the write-ahead log SQLite keeps beside a database, by the log's
// own header and frame checksums, before SQLite opens it. SQLite drops every
// frame from the first one that does not check on, silently, so a log
// damaged in its middle loses the moves written after the damage.
#include <filesystem>

namespace app {

// True when SQLite would drop frames of the log though more of it follows: a
// header that does not check, or a frame that does not with a later frame of
// the same run that does. A log whose last frames were cut off (a power cut
// while writing) is not damaged: SQLite keeps everything before them. No log
// or an empty one is not damaged either.
bool isDamagedLog(const std::filesystem::path& log);

}  // namespace app
