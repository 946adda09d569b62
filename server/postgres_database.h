// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PostgreSQL back end, through libpqxx, for a studio whose players
// outgrow one machine: any number of copies of the server share one database.
#include <memory>
#include <string>

#include "server/database.h"

namespace server {

// `address` is a libpq connection string or URI (postgresql://user@host/db).
std::unique_ptr<Connection> openPostgres(const std::string& address);

// "... WHERE a = ? AND b = ?" -> "... WHERE a = $1 AND b = $2".
std::string numberedPlaceholders(std::string_view sql);

}  // namespace server
