// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/support/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace server_test {

RawClient::RawClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

bool RawClient::readSome(std::chrono::milliseconds timeout, std::string& into) {
  pollfd wanted{fd_, POLLIN, 0};
  if (fd_ < 0 || ::poll(&wanted, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  into.append(chunk, static_cast<size_t>(n));
  return true;
}

std::optional<int> RawClient::replyStatus(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (received_.find("\r\n\r\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readSome(left, received_)) return std::nullopt;
  }
  const auto space = received_.find(' ');
  if (!received_.starts_with("HTTP/1.") || space == std::string::npos) return std::nullopt;
  const int status = std::atoi(received_.c_str() + space + 1);
  const size_t headerEnd = received_.find("\r\n\r\n") + 4;
  std::string header = received_.substr(0, headerEnd);
  std::transform(header.begin(), header.end(), header.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto length = header.find("\r\ncontent-length:");
  const size_t bodyBytes =
      length == std::string::npos ? 0 : std::atol(header.c_str() + length + 17);
  // The body is read too, so that the next reply on the connection starts clean.
  while (received_.size() < headerEnd + bodyBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readSome(left, received_)) break;
  }
  received_.erase(0, std::min(received_.size(), headerEnd + bodyBytes));
  return status;
}

bool RawClient::closedWithin(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::string ignored;
  while (std::chrono::steady_clock::now() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd wanted{fd_, POLLIN, 0};
    if (fd_ < 0) return true;
    if (::poll(&wanted, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0) continue;
    char chunk[4096];
    if (::recv(fd_, chunk, sizeof chunk, 0) <= 0) return true;
  }
  return false;
}

std::optional<std::string> RawClient::readToClose(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::string all = std::move(received_);
  received_.clear();
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wanted{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) < 0) return std::nullopt;
    if (!(wanted.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return all;
    all.append(chunk, static_cast<size_t>(n));
  }
}

std::optional<std::string> healthProbe(int port, std::chrono::milliseconds timeout) {
  RawClient client(port);
  if (!client.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
    return std::nullopt;
  }
  const auto reply = client.readToClose(timeout);
  const auto bodyAt = reply ? reply->find("\r\n\r\n") : std::string::npos;
  if (bodyAt == std::string::npos) return std::nullopt;
  return reply->substr(bodyAt + 4);
}

}  // namespace server_test
