// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's HTTP/1.1 layer: one event loop holds every connection, so an
// idle or slow connection costs a socket and a few kilobytes, never a thread;
// a pool of workers runs the handler, which may wait on the database.
//
// What any one connection may cost is bounded:
// - the header block (start line included) and the number of header fields;
// - one deadline for a whole request, from its first byte to its last, which
//   a byte at a time does not push back;
// - an idle timeout while a kept-alive connection waits for its next request;
// - the body: a declared length past the limit is answered 413 at once, and a
//   chunked body is counted as it arrives;
// - open connections, in total and per client address (ConnectionRegistry).
//
// Built on Boost.Beast over Asio: its parser caps the header block and the
// body (the declared length as soon as the header ends, chunks as they come),
// and Asio's timers and event loop let the deadlines and the connection caps
// be the server's own, which a thread-per-connection server cannot offer.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct HttpLimits {
  size_t headerBytes = 16 * 1024;
  size_t headerFields = 100;
  size_t bodyBytes = 2 * 1024 * 1024;
  std::chrono::milliseconds requestDeadline{10'000};
  std::chrono::milliseconds idleTimeout{30'000};
  size_t connections = 10'000;
  size_t connectionsPerAddress = 256;  // 0: no cap
  int workers = 0;                     // 0: one per core
};

struct HttpRequest {
  std::string method;
  std::string path;  // the target without its query
  std::string peer;  // the client's address as the socket gives it
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first header of that name (any case), or "".
  std::string header(const std::string& name) const;
};

struct Reply {
  static constexpr const char* kPlainText = "text/plain; charset=utf-8";
  Reply() = default;
  Reply(int status, std::string body, std::string contentType = kPlainText)
      : status(status), body(std::move(body)), contentType(std::move(contentType)) {}

  int status = 200;
  std::string body;
  std::string contentType = kPlainText;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given
};

using HttpHandler = std::function<Reply(const HttpRequest&)>;

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; the port bound (a free one for port 0). Throws when
  // the address cannot be bound.
  int listen(const std::string& address, int port);
  // Serves on the calling thread until stop().
  void run();
  // Serves on a thread of its own until stop() or destruction.
  void start();
  // Stops accepting, closes every connection and lets run() return; callable
  // from any thread and more than once.
  void stop();

  struct Impl;  // the event loop and the connections, kept out of this header

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
