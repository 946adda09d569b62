// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of brindlewick-server:
//   brindlewick-server [serve] [--listen ADDRESS] [--port N] [--data DIR]
//                      [--database ADDRESS] [--config FILE] [--max-body BYTES]
//                      [--rate PER_SECOND] [--burst N] [--behind-proxy] [--threads N]
//                      [--request-timeout S] [--idle-timeout S] [--max-connections N]
//                      [--max-connections-per-address N] [--allow-origin ORIGIN]...
//                      [--quiet]
//   brindlewick-server migrate | ADMIN-COMMAND ... [--data DIR] [--database ADDRESS]
// The database address may also come from BRINDLEWICK_DATABASE, which keeps a
// PostgreSQL password out of the process list.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "server/http_server.h"

namespace server {

struct CommandLine {
  std::string command = "serve";
  std::vector<std::string> commandArgs;  // the command's name first, for admin commands
  std::string listen = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  std::filesystem::path dataDir = "server-data";
  std::string database;                // empty: sqlite:<data>/brindlewick.db
  std::filesystem::path servicesFile;  // --config; empty: looked for (settings_location.h)
  double requestsPerSecond = 20;
  double requestBurst = 60;
  bool behindProxy = false;
  std::vector<std::string> allowedOrigins;  // --allow-origin, normalised
  HttpLimits http;  // the body limit, the deadlines, the connection caps, the workers
  bool quiet = false;
  bool help = false;
  std::string error;

  std::string databaseAddress() const;
};

CommandLine parseCommandLine(const std::vector<std::string>& args, const char* environmentDatabase);
std::string usage();

}  // namespace server
