// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/command_line.h"

#include <charconv>
#include <chrono>

#include "server/admin.h"
#include "server/cross_origin.h"

namespace server {
namespace {

// Succeeds only when the whole text is one number: from_chars stops at the first character it
// cannot use, so "80x" parses 80 but leaves end before the "x" and fails. Leading spaces and "+"
// fail too, and so does "-1" for an unsigned type such as maxBodyBytes.
template <typename T>
bool number(const std::string& text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Seconds with a fraction, at least a millisecond and at most a day.
bool duration(const std::string& text, std::chrono::milliseconds& value) {
  double seconds = 0;
  if (!number(text, seconds) || !(seconds >= 0.001 && seconds <= 86400)) return false;
  value = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  return true;
}

// Applies one server option; false when `name` is none.
bool serverOption(CommandLine& cl, const std::string& name, const std::string& value) {
  bool ok = true;
  if (name == "--listen") {
    cl.listen = value;
  } else if (name == "--port") {
    ok = number(value, cl.port) && cl.port >= 0 && cl.port <= 65535;
  } else if (name == "--max-body") {
    ok = number(value, cl.http.bodyBytes) && cl.http.bodyBytes >= 1024;
  } else if (name == "--request-timeout") {
    ok = duration(value, cl.http.requestDeadline);
  } else if (name == "--idle-timeout") {
    ok = duration(value, cl.http.idleTimeout);
  } else if (name == "--max-connections") {
    ok = number(value, cl.http.connections) && cl.http.connections >= 1;
  } else if (name == "--max-connections-per-address") {
    ok = number(value, cl.http.connectionsPerAddress);
  } else if (name == "--rate") {
    ok = number(value, cl.requestsPerSecond) && cl.requestsPerSecond >= 0;
  } else if (name == "--burst") {
    ok = number(value, cl.requestBurst) && cl.requestBurst >= 1;
  } else if (name == "--threads") {
    ok = number(value, cl.http.workers) && cl.http.workers >= 0 && cl.http.workers <= 1024;
  } else if (name == "--allow-origin") {
    const auto origin = normalisedOrigin(value);
    ok = origin.has_value();
    if (ok) cl.allowedOrigins.push_back(*origin);
  } else if (name == "--config" || name == "--services") {
    cl.servicesFile = value;
  } else {
    return false;
  }
  if (!ok) cl.error = "bad value for " + name + ": " + value;
  return true;
}

}  // namespace

std::string CommandLine::databaseAddress() const {
  // An explicit address wins over the data directory. With none, a dataDir of "/srv/bw" gives
  // "sqlite:/srv/bw/brindlewick.db".
  return database.empty() ? "sqlite:" + (dataDir / "brindlewick.db").string() : database;
}

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const char* environmentDatabase) {
  CommandLine cl;
  // Set before the options are read, so a later --database replaces it. An empty variable counts
  // as unset.
  if (environmentDatabase && *environmentDatabase) cl.database = environmentDatabase;
  // Index 0 is the program's own name.
  size_t i = 1;
  // A first argument that starts with "--" is already an option, and the command stays "serve".
  if (i < args.size() && !args[i].starts_with("--")) {
    cl.command = args[i++];
    if (isAdminCommand(cl.command)) {
      // runAdminCommand expects the name as its first argument, so it leads the list.
      cl.commandArgs.push_back(cl.command);
    } else if (cl.command != "serve" && cl.command != "migrate") {
      cl.error = "unknown command: " + cl.command;
      return cl;
    }
  }
  const bool serving = cl.command == "serve";
  // The error test in the condition keeps the first message: no later argument can overwrite it.
  for (; i < args.size() && cl.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--behind-proxy" && serving) {
      cl.behindProxy = true;
    } else if (a == "--quiet" && serving) {
      // The options two lines down need a value. When it is missing, their test on i + 1 fails and
      // the argument falls through to the last branches.
      cl.quiet = true;
    } else if ((a == "--data" || a == "--database") && i + 1 < args.size()) {
      if (a == "--data") {
        cl.dataDir = args[++i];
      } else {
        cl.database = args[++i];
      }
    } else if (serving && a.starts_with("--") && i + 1 < args.size() &&
               serverOption(cl, a, args[i + 1])) {
      // Steps over the value serverOption has just used; otherwise it would be read as the next
      // option.
      ++i;
    } else if (!serving && cl.command != "migrate") {
      cl.commandArgs.push_back(a);  // the admin command checks its own arguments
    } else {
      cl.error = "unknown option or missing value: " + a;
    }
  }
  return cl;
}

std::string usage() {
  return R"(usage: brindlewick-server [serve] [options]    run the server
       brindlewick-server migrate [--data DIR | --database ADDRESS]
       brindlewick-server COMMAND ... [--data DIR | --database ADDRESS]

Server options:
  --listen ADDRESS     address to listen on (default 127.0.0.1; put TLS in front
                       with a reverse proxy before listening anywhere else)
  --port N             port (default 8080; 0 picks a free one)
  --data DIR           the SQLite file (default ./server-data)
  --database ADDRESS   sqlite:PATH or postgresql://USER@HOST/DB (default
                       sqlite:DIR/brindlewick.db; or BRINDLEWICK_DATABASE)
  --config FILE        the service settings the game ships (default: the
                       game's config/services.ini beside this binary, in the
                       build or in <prefix>/share/brindlewick, else
                       /etc/brindlewick/services.ini); --services is the same
  --max-body BYTES     largest request body (default 2097152); a larger declared
                       length is refused at once
  --request-timeout S  time for a whole request from its first byte (default 10)
  --idle-timeout S     how long a kept-alive connection may wait for its next
                       request (default 30)
  --max-connections N  open connections in all (default 10000); past it the
                       longest idle one is closed, or the new one refused
  --max-connections-per-address N
                       the same per client address (default 256; 0: none)
  --rate N, --burst N  requests per second and burst per client address
                       (default 20 and 60; --rate 0 switches the limit off)
  --behind-proxy       take the client's address from X-Real-IP
  --allow-origin ORIGIN
                       lets pages of ORIGIN (scheme://host[:port], e.g. the
                       browser build's https://play.example.org) call the
                       endpoints: answers their preflights and names them in
                       replies; repeatable (default: none)
  --threads N          request workers (default: one per core)
  --quiet              no access log

Commands:
  create-code CODE --uses N [--value N] [--expires DATE]
                                         DATE: 2027-01-31 or 2027-01-31T18:00[:SS][Z|+03:00]
  list-codes
  set-ads PERIOD_SECONDS NETWORK...      e.g. set-ads 300 appodeal appodeal_video
  set-error-reporting on|off [--screenshots on|off]
  list-reports [--limit N]
  screenshot REPORT_ID FILE              saves a report's screenshot (JPEG)
  prune-reports [--days N]               removes reports (and their screenshots)
                                         N days old or more (default 90)
  export-players                         CSV on standard output
)";
}

}  // namespace server
