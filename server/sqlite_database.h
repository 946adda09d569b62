// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SQLite back end: one database file in write-ahead-log mode, so readers
// never wait for the writer, with a busy timeout so that copies of the server
// on one machine queue for the write lock instead of failing.
#include <memory>
#include <string>

#include "server/database.h"

namespace server {

std::unique_ptr<Connection> openSqlite(const std::string& path);

}  // namespace server
