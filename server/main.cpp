// brindlewick-server: the maker's side of every online service of the game,
// and the admin commands, on one binary.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "app/service_config.h"
#include "server/admin.h"
#include "server/command_line.h"
#include "server/game_services.h"
#include "server/migrations.h"

namespace {

std::filesystem::path defaultServicesFile(const char* argv0) {
  std::error_code ignored;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  if (self.empty()) self = std::filesystem::absolute(argv0, ignored);
  // The build lays the game's resources out in build/<preset>/resources.
  for (const char* relative : {"../resources", "../../resources"}) {
    auto file = self.parent_path() / relative / "config" / "services.ini";
    if (std::filesystem::exists(file, ignored)) return std::filesystem::weakly_canonical(file);
  }
  return "config/services.ini";
}

// SIGINT and SIGTERM stop the server between requests; they are taken by a
// thread of their own, so nothing runs inside a signal handler.
std::thread stopOnSignal(httplib::Server& http) {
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

int serve(const server::CommandLine& cl, server::Store& store, const char* argv0) {
  const auto servicesFile = cl.servicesFile.empty() ? defaultServicesFile(argv0) : cl.servicesFile;
  server::ServiceSettings settings;
  settings.keys = app::ServiceConfig::load(servicesFile).keys();
  settings.screenshotDir = cl.dataDir / "screenshots";
  settings.maxBodyBytes = cl.maxBodyBytes;
  settings.requestsPerSecond = cl.requestsPerSecond;
  settings.requestBurst = cl.requestBurst;
  settings.behindProxy = cl.behindProxy;
  settings.accessLog = !cl.quiet;
  server::GameServices services(store, settings);

  httplib::Server http;
  if (cl.threads > 0) {
    const int threads = cl.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  }
  services.install(http);
  const int port = cl.port == 0 ? http.bind_to_any_port(cl.listen)
                                : (http.bind_to_port(cl.listen, cl.port) ? cl.port : -1);
  if (port < 0) {
    std::cerr << "brindlewick-server: cannot listen on " << cl.listen << ':' << cl.port << '\n';
    return 1;
  }
  std::thread signals = stopOnSignal(http);
  std::cout << "listening on http://" << cl.listen << ':' << port << std::endl;
  http.listen_after_bind();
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
  try {
    std::filesystem::create_directories(cl.dataDir);
    const std::string address = cl.databaseAddress();
    server::ConnectionPool pool(server::connectionFactory(address), 64);
    {
      auto db = pool.acquire();
      const int steps = server::migrate(*db);
      if (steps > 0) {
        std::cerr << "database " << server::redactedAddress(address) << ": schema now at version "
                  << server::latestSchemaVersion() << '\n';
      }
    }
    server::Store store(pool);
    if (cl.command == "migrate") return 0;
    if (cl.command == "serve") return serve(cl, store, argv[0]);
    return server::runAdminCommand(store, cl.commandArgs, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "brindlewick-server: " << e.what() << '\n';
    return 1;
  }
}
