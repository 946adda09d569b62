// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Versioned schema changes, run in order at start. Each is applied once and
// recorded in schema_migrations, all pending ones in one transaction; copies
// of the server starting together wait for each other rather than apply one
// twice.
#include <filesystem>

#include "server/database.h"

namespace server {

// The number of the newest schema this build knows.
int latestSchemaVersion();

// Brings the database up to the newest schema; returns how many steps ran.
// Throws DatabaseError when the database is newer than this build.
// `screenshotDir` is where screenshots were kept as files before they moved
// into the database, for a stored path that no longer leads to its file.
int migrate(Connection& db, const std::filesystem::path& screenshotDir = {});

}  // namespace server
