// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/support/running_server.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace server_test {
namespace {

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string quoted(const std::string& arg) {
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::filesystem::path serverBinary() {
  return std::filesystem::path(BRIND_BINARY_DIR) / "server" / "brindlewick-server";
}

std::filesystem::path servicesFile() {
  return std::filesystem::path(BRIND_RESOURCE_DIR) / "config" / "services.ini";
}

RunningServer::RunningServer(std::filesystem::path data, std::string database,
                             std::vector<std::string> extra)
    : data_(std::move(data)), database_(std::move(database)), extra_(std::move(extra)) {
  std::filesystem::create_directories(data_);
  start();
}

RunningServer::~RunningServer() {
  if (process_) {
    // SIGTERM lets the server shut down by itself, and the wait keeps its folder in use no longer
    // than this object.
    process_->signal(SIGTERM);
    process_->wait();
  }
}

std::vector<std::string> RunningServer::storageArgs() const {
  std::vector<std::string> args{"--data", data_.string()};
  if (!database_.empty()) args.insert(args.end(), {"--database", database_});
  return args;
}

void RunningServer::start() {
  std::vector<std::string> args{serverBinary().string(), "serve",      "--port",
                                std::to_string(port_),   "--services", servicesFile().string()};
  for (const auto& a : storageArgs()) args.push_back(a);
  for (const auto& a : extra_) args.push_back(a);
  process_ = std::make_unique<ChildProcess>(args, std::map<std::string, std::string>{},
                                            data_ / "server.log");
  // The announcement doubles as the ready signal: nothing is sent to the server before it arrives.
  const auto line = process_->readLine();
  const std::string prefix = "listening on ";
  if (!line || !line->starts_with(prefix)) {
    throw std::runtime_error("the server did not start: " + log());
  }
  url_ = line->substr(prefix.size());
  // The last colon comes before the port, so an address ending in :8123 gives 8123. A later start
  // asks for that same port, and URLs handed out earlier stay good.
  port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
}

CommandRun RunningServer::admin(std::vector<std::string> args) const {
  std::string command = quoted(serverBinary().string());
  for (const auto& a : args) command += " " + quoted(a);
  for (const auto& a : storageArgs()) command += " " + quoted(a);
  const auto out = data_ / "admin.out";
  const auto err = data_ / "admin.err";
  command += " > " + quoted(out.string()) + " 2> " + quoted(err.string());
  CommandRun run;
  const int status = std::system(command.c_str());
  // A command ended by a signal has no exit code and gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

std::string RunningServer::log() const {
  return readAll(data_ / "server.log");
}

long RunningServer::statusKb(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(process_->pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

void RunningServer::kill9() {
  process_->signal(SIGKILL);
  // The dead process must be reaped before a restart, so that its port and files are released.
  process_->wait();
  process_.reset();
}

void RunningServer::restart() {
  start();
}

}  // namespace server_test
