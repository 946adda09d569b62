// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>
#include <optional>
#include <thread>
#include <unordered_map>

#include "server/connection_registry.h"

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// What a failed read gets: a status to answer with, or 0 to close without one
// (the peer left, or the deadline closed the socket).
int statusForReadError(const ErrorCode& error) {
  if (error == http::error::header_limit) return 431;
  if (error == http::error::body_limit) return 413;
  if (error == http::error::end_of_stream || error == asio::error::eof ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset ||
      error == asio::error::bad_descriptor || error == http::error::partial_message) {
    return 0;
  }
  return 400;
}

const char* reasonText(int status) {
  switch (status) {
    case 400:
      return "bad request";
    case 413:
      return "body too large";
    case 431:
      return "header too large";
    default:
      return "refused";
  }
}

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
  const std::string wanted = lowerCase(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return "";
}

class ClientConnection;

struct HttpServer::Impl {
  Impl(HttpLimits l, HttpHandler h)
      : limits(l),
        handler(std::move(h)),
        registry({l.connections, l.connectionsPerAddress}),
        workers(l.workers > 0 ? static_cast<size_t>(l.workers)
                              : std::max(2u, std::thread::hardware_concurrency())) {}

  void accept();
  void admit(tcp::socket socket);
  void forget(ConnectionRegistry::Id id) {
    registry.remove(id);
    live.erase(id);
  }
  void closeEverything();

  const HttpLimits limits;
  const HttpHandler handler;
  // Both outlive the event loop: connections still queued in it forget
  // themselves here as it is destroyed.
  ConnectionRegistry registry;
  std::unordered_map<ConnectionRegistry::Id, std::weak_ptr<ClientConnection>> live;
  asio::io_context io{1};
  asio::thread_pool workers;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};
  ConnectionRegistry::Id nextId = 1;
  std::thread thread;
  std::atomic<bool> stopping{false};
};

// One client connection, driven by the event loop: wait idle for a request,
// read it under its deadline, hand it to a worker, write the answer, and
// either wait again or close.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
 public:
  ClientConnection(HttpServer::Impl& server, tcp::socket socket, ConnectionRegistry::Id id)
      : server_(server), socket_(std::move(socket)), timer_(server.io), id_(id) {}
  ~ClientConnection() { server_.forget(id_); }

  void start() {
    armTimer(server_.limits.idleTimeout);
    awaitRequest();
  }

  void close() {
    ErrorCode ignored;
    timer_.cancel();
    socket_.close(ignored);
  }

 private:
  // Idle until the first byte of the next request; that byte starts its deadline.
  void awaitRequest() {
    if (buffer_.size() > 0) return readHeader();
    socket_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](const ErrorCode& error, size_t n) {
                              if (error) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    server_.registry.markBusy(id_);
    armTimer(server_.limits.requestDeadline);
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.limits.headerBytes));
    parser_->body_limit(server_.limits.bodyBytes);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](const ErrorCode& error, size_t) { self->onHeader(error); });
  }

  void onHeader(const ErrorCode& error) {
    if (error) return failed(error);
    const auto& fields = parser_->get();
    if (static_cast<size_t>(std::distance(fields.begin(), fields.end())) >
        server_.limits.headerFields) {
      return refuse(431);
    }
    if (parser_->is_done()) return handle();
    if (beast::iequals(fields[http::field::expect], "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      return asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                               [self = shared_from_this()](const ErrorCode& error, size_t) {
                                 if (error) return self->close();
                                 self->readBody();
                               });
    }
    readBody();
  }

  void readBody() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](const ErrorCode& error, size_t) {
                       if (error) return self->failed(error);
                       self->handle();
                     });
  }

  void failed(const ErrorCode& error) {
    const int status = statusForReadError(error);
    if (status == 0) return close();
    refuse(status);
  }

  void refuse(int status) { answer({status, reasonText(status)}, false); }

  // The handler runs on a worker, away from the event loop: it may wait on
  // the database while every other connection goes on.
  void handle() {
    timer_.cancel();
    auto message = parser_->release();
    parser_.reset();
    const bool keepAlive = message.keep_alive();
    auto request = std::make_shared<HttpRequest>();
    request->method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    request->path = std::string(target.substr(0, target.find('?')));
    ErrorCode ignored;
    request->peer = socket_.remote_endpoint(ignored).address().to_string();
    for (const auto& field : message) {
      request->headers.emplace_back(lowerCase(std::string(field.name_string())),
                                    std::string(field.value()));
    }
    request->body = std::move(message.body());
    asio::post(server_.workers, [self = shared_from_this(), request, keepAlive] {
      Reply reply;
      try {
        reply = self->server_.handler(*request);
      } catch (const std::exception& e) {
        std::cerr << "error: " << request->path << ": " << e.what() << std::endl;
        reply = {500, "0"};
      }
      asio::post(self->socket_.get_executor(),
                 [self, reply = std::move(reply), keepAlive]() mutable {
                   self->answer(std::move(reply), keepAlive);
                 });
    });
  }

  void answer(Reply reply, bool keepAlive) {
    keepAlive = keepAlive && !server_.stopping;
    auto response = std::make_shared<http::response<http::string_body>>();
    response->result(static_cast<unsigned>(reply.status));
    response->version(11);
    response->set(http::field::content_type, reply.contentType);
    for (const auto& [name, value] : reply.headers) response->set(name, value);
    response->body() = std::move(reply.body);
    response->keep_alive(keepAlive);
    response->prepare_payload();
    // A reader as slow as a slow writer gets no more time.
    armTimer(server_.limits.requestDeadline);
    http::async_write(
        socket_, *response,
        [self = shared_from_this(), response, keepAlive](const ErrorCode& error, size_t) {
          if (error) return self->close();
          if (!keepAlive) return self->closeAfterAnswer();
          self->server_.registry.markIdle(self->id_);
          self->armTimer(self->server_.limits.idleTimeout);
          self->awaitRequest();
        });
  }

  // Closes the sending side and reads what the client still sends for a
  // moment, so that closing with unread bytes does not reset the connection
  // and take the answer with it.
  void closeAfterAnswer() {
    ErrorCode ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    armTimer(std::min<std::chrono::milliseconds>(server_.limits.requestDeadline,
                                                 std::chrono::seconds(2)));
    drain();
  }

  void drain() {
    buffer_.clear();
    socket_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](const ErrorCode& error, size_t n) {
                              self->drained_ += n;
                              if (error || self->drained_ > kMostDrained) return self->close();
                              self->drain();
                            });
  }
  static constexpr size_t kMostDrained = 1024 * 1024;

  // Closes the connection when `after` has passed, unless re-armed first.
  void armTimer(std::chrono::milliseconds after) {
    timer_.expires_after(after);
    timer_.async_wait([weak = weak_from_this()](const ErrorCode& error) {
      if (error) return;
      if (const auto self = weak.lock()) self->close();
    });
  }

  HttpServer::Impl& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  const ConnectionRegistry::Id id_;
  beast::flat_buffer buffer_;
  size_t drained_ = 0;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void HttpServer::Impl::accept() {
  acceptor.async_accept(io, [this](const ErrorCode& error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (error) {
      // Out of descriptors, most likely: let connections close before trying again.
      acceptPause.expires_after(std::chrono::milliseconds(50));
      acceptPause.async_wait([this](const ErrorCode& e) {
        if (!e) accept();
      });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

void HttpServer::Impl::admit(tcp::socket socket) {
  ErrorCode error;
  const auto peer = socket.remote_endpoint(error);
  if (error) return;
  socket.set_option(tcp::no_delay(true), error);  // replies are small: sent at once
  const ConnectionRegistry::Id id = nextId++;
  const auto displaced = registry.admit(id, peer.address().to_string());
  if (!displaced) return;  // every connection it could displace is busy: refused
  for (const auto victim : *displaced) {
    const auto found = live.find(victim);
    if (found == live.end()) continue;
    if (const auto connection = found->second.lock()) connection->close();
    live.erase(found);
  }
  auto connection = std::make_shared<ClientConnection>(*this, std::move(socket), id);
  live.emplace(id, connection);
  connection->start();
}

void HttpServer::Impl::closeEverything() {
  ErrorCode ignored;
  acceptor.close(ignored);
  acceptPause.cancel();
  std::vector<std::shared_ptr<ClientConnection>> open;
  for (const auto& [id, weak] : live) {
    if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  for (const auto& connection : open) connection->close();
}

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

HttpServer::~HttpServer() {
  stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->workers.join();
}

int HttpServer::listen(const std::string& address, int port) {
  const tcp::endpoint endpoint(asio::ip::make_address(address), static_cast<uint16_t>(port));
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  impl_->accept();
  return acceptor.local_endpoint().port();
}

void HttpServer::run() {
  impl_->io.run();
}

void HttpServer::start() {
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

void HttpServer::stop() {
  if (impl_->stopping.exchange(true)) return;
  asio::post(impl_->io, [impl = impl_.get()] { impl->closeEverything(); });
}

}  // namespace server
