// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/support/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace online_test {

using namespace std::chrono_literals;

std::string Received::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
  server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Received got;
    got.path = request.path;
    for (const auto& [name, value] : request.headers) got.headers[name] = value;
    got.body = request.body;
    const bool isForm =
        request.get_header_value("Content-Type") == "application/x-www-form-urlencoded";
    got.action = isForm ? formField(request.body, "action").value_or("") : "";
    Reply reply{std::string(), 200};
    {
      std::lock_guard lock(mutex_);
      received_.push_back(got);
      auto it = replies_.find(got.action.empty() ? got.path : got.action);
      if (it != replies_.end()) reply = it->second;
    }
    if (reply.body) {
      response.status = reply.status;
      response.set_content(*reply.body, "text/plain");
    } else {
      // Promises ten bytes and sends none: the transfer ends unfinished.
      response.set_content_provider(10, "text/plain",
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
    }
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: no port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket already listens; this only lets stop() find a running loop.
  for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(1ms);
}

LoopbackServer::~LoopbackServer() {
  // stop() makes listen_after_bind() return; without it join() would wait forever.
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::answer(const std::string& action, std::string body, int status) {
  std::lock_guard lock(mutex_);
  replies_[action] = Reply{std::move(body), status};
}

void LoopbackServer::breakReply(const std::string& action) {
  std::lock_guard lock(mutex_);
  replies_[action] = Reply{std::nullopt, 200};
}

std::vector<Received> LoopbackServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> LoopbackServer::actions() const {
  std::vector<std::string> names;
  for (const auto& got : received()) names.push_back(got.action.empty() ? got.path : got.action);
  return names;
}

size_t LoopbackServer::count() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

std::string refusingUrl() {
  // A port the kernel just handed out and that nobody listens on any more.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the kernel to choose one, and getsockname() reads the choice back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(port);
}

// The condition is tested before the deadline, so one that already holds returns true without
// running a frame.
bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.runFrame();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

void pumpFor(engine::Engine& engine, std::chrono::milliseconds realTime) {
  const auto until = std::chrono::steady_clock::now() + realTime;
  while (std::chrono::steady_clock::now() < until) {
    engine.runFrame();
    std::this_thread::sleep_for(2ms);
  }
}

// A field sent as "action=" yields an empty string, which differs from the nullopt of an absent
// one.
std::optional<std::string> formField(const std::string& body, const std::string& name) {
  httplib::Params params;
  httplib::detail::parse_query_text(body, params);
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

}  // namespace online_test
