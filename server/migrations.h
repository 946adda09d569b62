#pragma once
// Versioned schema changes, run in order at start. Each is applied once and
// recorded in schema_migrations, all pending ones in one transaction; copies
// of the server starting together wait for each other rather than apply one
// twice.
#include "server/database.h"

namespace server {

// The number of the newest schema this build knows.
int latestSchemaVersion();

// Brings the database up to the newest schema; returns how many steps ran.
// Throws DatabaseError when the database is newer than this build.
int migrate(Connection& db);

}  // namespace server
