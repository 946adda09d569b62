// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The maker's servers as the online tests see them: an HTTP server on the
// loopback interface that records every request and answers each form post
// by its `action` field (or each path) with a body the test chose, or by
// breaking the connection halfway through the reply.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"

namespace httplib {
class Server;
}

namespace online_test {

struct Received {
  std::string path;
  std::map<std::string, std::string> headers;  // names as sent
  std::string body;
  std::string action;  // the form's `action` field, decoded; "" for a raw body

  std::string header(const std::string& name) const;
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const;

  // The reply to every form post of this action (default: an empty 200).
  void answer(const std::string& action, std::string body, int status = 200);
  // The reply of this action starts and then the connection closes: the
  // client sees a network failure.
  void breakReply(const std::string& action);

  std::vector<Received> received() const;
  std::vector<std::string> actions() const;
  size_t count() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  struct Reply {
    std::optional<std::string> body;  // nullopt: broken halfway
    int status = 200;
  };
  std::map<std::string, Reply> replies_;
};

// A loopback address where nothing listens: requests to it are refused.
std::string refusingUrl();

// Runs engine frames (each with a short real pause, for the replies to come
// in) until `done` holds; false when it did not within 10 s.
bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done);
// Runs frames for a while of real time, so that anything sent in reply has
// time to arrive.
void pumpFor(engine::Engine& engine, std::chrono::milliseconds realTime);

// The value of one field of a form body, decoded; nothing when absent.
std::optional<std::string> formField(const std::string& body, const std::string& name);

}  // namespace online_test
