// SPDX-License-Identifier: GPL-3.0-or-later
// brindlewick-server: the maker's side of every online service of the game,
// and the admin commands, on one binary.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "protocol/service_config.h"
#include "server/admin.h"
#include "server/command_line.h"
#include "server/game_services.h"
#include "server/migrations.h"
#include "server/settings_location.h"

namespace {

std::filesystem::path runningBinary(const char* argv0) {
  std::error_code ignored;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return self.empty() ? std::filesystem::absolute(argv0, ignored) : self;
}

// SIGINT and SIGTERM stop the server; they are taken by a thread of their
// own, so nothing runs inside a signal handler.
std::thread stopOnSignal(server::HttpServer& http) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&http, signals] {
    int which = 0;
    sigwait(&signals, &which);
    http.stop();
  });
}

// Every held connection is a descriptor: take as many as the system allows,
// and keep the connection cap below that.
size_t raiseDescriptorLimit(size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  constexpr rlim_t kSpare = 64;  // the database, the log, the listening socket
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted + kSpare) return wanted;
  return limit.rlim_cur > kSpare ? limit.rlim_cur - kSpare : 1;
}

int serve(const server::CommandLine& cl, server::Store& store, server::ServiceSettings settings) {
  settings.requestsPerSecond = cl.requestsPerSecond;
  settings.requestBurst = cl.requestBurst;
  settings.behindProxy = cl.behindProxy;
  settings.allowedOrigins = cl.allowedOrigins;
  settings.accessLog = !cl.quiet;
  server::GameServices services(store, settings);

  server::HttpLimits limits = cl.http;
  limits.connections = raiseDescriptorLimit(limits.connections);
  // Behind a proxy every connection comes from the proxy, which bounds its
  // own connections per client.
  if (cl.behindProxy) limits.connectionsPerAddress = 0;
  server::HttpServer http(
      limits, [&services](const server::HttpRequest& request) { return services.handle(request); });
  int port = 0;
  try {
    port = http.listen(cl.listen, cl.port);
  } catch (const std::exception& e) {
    std::cerr << "brindlewick-server: cannot listen on " << cl.listen << ':' << cl.port << ": "
              << e.what() << '\n';
    return 1;
  }
  std::thread signals = stopOnSignal(http);
  std::cout << "listening on http://" << cl.listen << ':' << port << std::endl;
  http.run();
  signals.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const server::CommandLine cl =
      server::parseCommandLine(args, std::getenv("BRINDLEWICK_DATABASE"));
  if (cl.help) {
    std::cout << server::usage();
    return 0;
  }
  if (!cl.error.empty()) {
    std::cerr << "brindlewick-server: " << cl.error << '\n' << server::usage();
    return 2;
  }
  server::ServiceSettings settings;
  if (cl.command == "serve") {
    // Before anything is opened or migrated: a server that cannot check a
    // signature must not start.
    const auto found = server::findServicesFile(cl.servicesFile, runningBinary(argv[0]));
    if (const auto* why = std::get_if<std::string>(&found)) {
      std::cerr << "brindlewick-server: " << *why << '\n';
      return 1;
    }
    try {
      settings.keys = protocol::ServiceConfig::load(std::get<std::filesystem::path>(found)).keys();
    } catch (const std::exception& e) {
      std::cerr << "brindlewick-server: " << e.what() << '\n';
      return 1;
    }
  }
  try {
    std::filesystem::create_directories(cl.dataDir);
    const std::string address = cl.databaseAddress();
    server::ConnectionPool pool(server::connectionFactory(address), 64);
    {
      auto db = pool.acquire();
      const int steps = server::migrate(*db, cl.dataDir / "screenshots");
      if (steps > 0) {
        std::cerr << "database " << server::redactedAddress(address) << ": schema now at version "
                  << server::latestSchemaVersion() << '\n';
      }
    }
    server::Store store(pool);
    if (cl.command == "migrate") return 0;
    if (cl.command == "serve") return serve(cl, store, std::move(settings));
    return server::runAdminCommand(store, cl.commandArgs, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "brindlewick-server: " << e.what() << '\n';
    return 1;
  }
}
