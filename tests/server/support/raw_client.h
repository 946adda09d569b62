// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A client socket on loopback that sends exactly the bytes a test gives it,
// as slowly or as badly as an attacker would, and reads what comes back.
#include <chrono>
#include <optional>
#include <string>

namespace server_test {

class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server has closed or reset the connection.
  bool send(const std::string& bytes);
  // The status of the next reply, read until its header ends; nothing when
  // the connection closes or `timeout` passes first.
  std::optional<int> replyStatus(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when the server closes the connection within `timeout` (whatever it
  // sent before that is read and dropped).
  bool closedWithin(std::chrono::milliseconds timeout);
  // Everything the server sends until it closes; nothing if it has not
  // closed within `timeout`.
  std::optional<std::string> readToClose(std::chrono::milliseconds timeout);

 private:
  // Reads what is there within `timeout`: false on close, error or timeout.
  bool readSome(std::chrono::milliseconds timeout, std::string& into);

  int fd_ = -1;
  std::string received_;
};

// One GET /health on a connection of its own; the reply body, or nothing
// when no full reply came within `timeout`.
std::optional<std::string> healthProbe(int port, std::chrono::milliseconds timeout);

}  // namespace server_test
