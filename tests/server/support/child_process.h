// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program started by a test, with its standard input and output on pipes
// (one line at a time) and its standard error in a file.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server_test {

class ChildProcess {
 public:
  // `environment` is added to the test's own.
  ChildProcess(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment,
               const std::filesystem::path& errorFile);
  ~ChildProcess();  // kills what still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void writeLine(const std::string& line);
  // The next line of standard output; nothing at its end or after `timeout`.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void signal(int number);
  // The exit status as waitpid gives it.
  int wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string pending_;
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace server_test
