// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A throw-away PostgreSQL cluster for the tests: made with initdb in a
// temporary folder, listening only on a Unix socket inside it, stopped and
// removed at the end. PostgreSQL refuses to run as root, so under root the
// cluster belongs to the unprivileged user "nobody".
#include <filesystem>
#include <optional>
#include <string>

namespace server_test {

class PostgresCluster {
 public:
  // The one cluster of this test program, started at first use; nothing when
  // PostgreSQL's programs are not installed (`why` says so).
  static PostgresCluster* shared(std::string* why = nullptr);
  ~PostgresCluster();

  // A connection address for a fresh, empty database.
  std::string newDatabase();

 private:
  PostgresCluster() = default;
  bool start(std::string& why);
  int run(const std::string& command) const;

  std::filesystem::path bin_, dir_;
  bool asNobody_ = false;
  int databases_ = 0;
  bool running_ = false;
};

}  // namespace server_test
