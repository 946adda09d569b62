// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/support/postgres_cluster.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace server_test {
namespace {

constexpr int kPort = 5432;  // only a socket file in the cluster's own folder

std::filesystem::path postgresBin() {
  std::error_code ignored;
  std::filesystem::path best;
  if (std::filesystem::is_directory("/usr/lib/postgresql", ignored)) {
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
      const auto bin = version.path() / "bin";
      if (std::filesystem::exists(bin / "initdb", ignored) && bin > best) best = bin;
    }
  }
  return best;
}

}  // namespace

PostgresCluster* PostgresCluster::shared(std::string* why) {
  static std::unique_ptr<PostgresCluster> cluster;
  static std::string failure;
  static std::once_flag once;
  // Runs once even when several threads ask, and a failed start is not tried again.
  std::call_once(once, [] {
    std::unique_ptr<PostgresCluster> c(new PostgresCluster);
    // The cluster is published only after a full start; otherwise c is destroyed here and its
    // folder goes with it.
    if (c->start(failure)) cluster = std::move(c);
  });
  if (why) *why = failure;
  return cluster.get();
}

int PostgresCluster::run(const std::string& command) const {
  // The redirection lies outside setpriv, so the log is opened by the calling user, not by nobody.
  const std::string full =
      (asNobody_ ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") + command +
      " >>" + (dir_ / "setup.log").string() + " 2>&1";
  const int status = std::system(full.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PostgresCluster::start(std::string& why) {
  bin_ = postgresBin();
  if (bin_.empty()) {
    why = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql)";
    return false;
  }
  char pattern[] = "/tmp/brind-pg-XXXXXX";
  if (!mkdtemp(pattern)) {
    why = "cannot make a temporary folder";
    return false;
  }
  dir_ = pattern;
  asNobody_ = geteuid() == 0;
  if (asNobody_ && std::system(("chown nobody:nogroup " + dir_.string()).c_str()) != 0) {
    why = "cannot hand the cluster folder to nobody";
    return false;
  }
  const std::string data = (dir_ / "data").string();
  if (run((bin_ / "initdb").string() + " -D " + data +
          " -A trust -U brind --no-sync -E UTF8 --locale=C") != 0) {
    why = "initdb failed; see " + (dir_ / "setup.log").string();
    return false;
  }
  // With no listen address there is no TCP port to clash over, and the port number only names the
  // socket file in this folder. Switching fsync off trades durability for speed, which a cluster
  // deleted afterwards can afford.
  const std::string options = "-k " + dir_.string() + " -p " + std::to_string(kPort) +
                              " -c listen_addresses= -c fsync=off -c max_connections=200";
  // -w holds pg_ctl until the server is up, so createdb can follow at once.
  if (run((bin_ / "pg_ctl").string() + " -D " + data + " -w -l " + (dir_ / "server.log").string() +
          " -o '" + options + "' start") != 0) {
    why = "pg_ctl start failed; see " + (dir_ / "server.log").string();
    return false;
  }
  running_ = true;
  return true;
}

PostgresCluster::~PostgresCluster() {
  if (running_) {
    // An immediate stop skips the orderly shutdown, as the data is deleted next.
    run((bin_ / "pg_ctl").string() + " -D " + (dir_ / "data").string() + " -m immediate stop");
  }
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string PostgresCluster::newDatabase() {
  // Process 1234 gets brind1234_1, then brind1234_2, so no name repeats within a cluster.
  const std::string name = "brind" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  run((bin_ / "createdb").string() + " -h " + dir_.string() + " -p " + std::to_string(kPort) +
      " -U brind " + name);
  // The host part is left empty and the socket folder is passed as a parameter instead.
  return "postgresql://brind@/" + name + "?host=" + dir_.string() +
         "&port=" + std::to_string(kPort);
}

}  // namespace server_test
