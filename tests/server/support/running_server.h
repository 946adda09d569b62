// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real brindlewick-server binary, started on a free loopback port with a
// data folder of the test's, and the admin commands of the same binary.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/support/child_process.h"

namespace server_test {

std::filesystem::path serverBinary();
// The game's shipped service settings, as the build lays them out.
std::filesystem::path servicesFile();

struct CommandRun {
  int exitCode = -1;
  std::string out, err;
};

class RunningServer {
 public:
  // `database` empty: SQLite in `data`. `extra` goes to the command line.
  RunningServer(std::filesystem::path data, std::string database = "",
                std::vector<std::string> extra = {});
  ~RunningServer();

  const std::string& url() const { return url_; }
  int port() const { return port_; }
  // A line of the server's /proc status, such as "VmHWM", in kB; -1 if absent.
  long statusKb(const std::string& field) const;
  // An admin command on the same data: "create-code", "ABC", "--uses", "1"...
  CommandRun admin(std::vector<std::string> args) const;
  // The server's standard error so far (its access log).
  std::string log() const;
  void kill9();
  // Starts it again on the same data and port after a stop.
  void restart();

 private:
  void start();
  std::vector<std::string> storageArgs() const;

  std::filesystem::path data_;
  std::string database_;
  std::vector<std::string> extra_;
  int port_ = 0;
  std::string url_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace server_test
