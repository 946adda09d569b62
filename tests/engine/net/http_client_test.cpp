// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpResponse;

constexpr auto kPatience = 10s;  // the longest any test waits for anything

// Stands in for the engine's event loop: the worker posts, the test thread runs.
class EventQueue {
 public:
  engine::EventPoster poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      arrived_.notify_all();
    };
  }

  bool waitForTasks(size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kPatience, [&] { return tasks_.size() >= count; });
  }

  // Runs posted tasks on the calling thread until `done` holds or time runs out.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

  void runAll() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

struct Received {
  std::string path;
  std::string body;
  httplib::Headers headers;

  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<absent>" : it->second;
  }
  size_t count(const std::string& name) const { return headers.count(name); }
};

// A loopback server that records what it receives. "/hold" answers only once
// released, so that requests can be kept in flight.
class LoopbackServer {
 public:
  LoopbackServer() {
    auto record = [this](const httplib::Request& req) {
      std::lock_guard lock(mutex_);
      received_.push_back({req.path, req.body, req.headers});
      changed_.notify_all();
    };
    server_.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content(" 57\n", "text/plain");
    });
    server_.Post("/missing", [record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Post("/hold", [this, record](const httplib::Request& req, httplib::Response& res) {
      record(req);
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, kPatience, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // "/bytes?n=N" answers with exactly N bytes; "/endless" never stops sending.
    server_.Post("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
    });
    server_.Post("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string block(64 * 1024, 'x');
        return sink.write(block.data(), block.size());
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  ~LoopbackServer() {
    release();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  bool waitForRequests(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return received_.size() >= count; });
  }

  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_;
  bool released_ = false;
};

// A raw loopback server that answers only the first request on each connection
// and keeps the connection open, as a kept-alive server does; a later request
// on that connection is read, counted and met by a close, as when the server
// drops an idle connection just as the request goes out.
class OneReplyPerConnectionServer {
 public:
  OneReplyPerConnectionServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneReplyPerConnectionServer() {
    stopping_ = true;
    thread_.join();
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/once"; }

  // The bodies of every request that arrived, in order.
  std::vector<std::string> arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      if (readRequest(connection)) {
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        readRequest(connection);
      }
      close(connection);
    }
  }

  // Reads one request up to the end of its body and records the body.
  bool readRequest(int connection) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + wanted) {
      if (stopping_ || std::chrono::steady_clock::now() > deadline) return false;
      pollfd readable{connection, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      data.append(buffer, static_cast<size_t>(got));
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const size_t field = data.find("Content-Length: ");
        if (field != std::string::npos && field < headEnd)
          wanted = std::stoul(data.substr(field + 16));
      }
    }
    std::lock_guard lock(mutex_);
    arrivals_.push_back(data.substr(headEnd + 4, wanted));
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> arrivals_;
  std::thread thread_;  // last: starts once everything above exists
};

// A loopback port on which nothing listens.
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class HttpClientTest : public testing::Test {
 protected:
  // A listener that keeps the reply and the thread it ran on.
  engine::HttpListener keep(std::optional<HttpResponse>& into) {
    return [this, &into](const HttpResponse& response) {
      into = response;
      listenerThread = std::this_thread::get_id();
    };
  }

  HttpResponse await(std::optional<HttpResponse>& reply) {
    EXPECT_TRUE(events.runUntil([&] { return reply.has_value(); })) << "no reply in time";
    return reply.value_or(HttpResponse{});
  }

  std::filesystem::path writeFile(const std::string& name, const std::string& content) {
    auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  LoopbackServer server;
  EventQueue events;
  std::optional<HttpClient> client{std::in_place, events.poster()};
  std::thread::id listenerThread;
};

TEST_F(HttpClientTest, FormPostSendsHeadersAndBodyByteForByte) {
  const engine::HttpHeaders headers = {{"User-Agent", "Brindlewick Network Agent/1.00"},
                                       {"Content-Type", "application/x-www-form-urlencoded"},
                                       {"Accept-Language", "en-US"}};
  const protocol::FormFields fields = {
      {"action", "getNewID"}, {"playerName", "Телефон #143300"}, {"deviceID", "a&b=c d"}};
  std::optional<HttpResponse> reply;
  client->postForm(server.url("/echo"), headers, fields, keep(reply));

  const HttpResponse response = await(reply);
  EXPECT_FALSE(response.isError) << response.errorMessage;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.response, " 57\n");

  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, protocol::formEncode(fields));
  for (const auto& [name, value] : headers) {
    EXPECT_EQ(received[0].header(name), value) << name;
    EXPECT_EQ(received[0].count(name), 1u) << name;
  }
  EXPECT_EQ(received[0].count("Expect"), 0u);
}

TEST_F(HttpClientTest, RepliesWaitForTheEventLoopAndRunOnItsThread) {
  std::optional<HttpResponse> reply;
  client->postForm(server.url("/echo"), {}, {{"k", "v"}}, keep(reply));
  EXPECT_EQ(client->pending(), 1u);

  ASSERT_TRUE(events.waitForTasks(1));
  EXPECT_FALSE(reply.has_value()) << "the listener ran before the event loop took the reply";
  events.runAll();

  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(listenerThread, std::this_thread::get_id());
  EXPECT_EQ(client->pending(), 0u);
}

TEST_F(HttpClientTest, UploadSendsTheFileAsTheRawBody) {
  std::string picture;
  for (int round = 0; round < 64; ++round)
    for (int byte = 0; byte < 256; ++byte) picture.push_back(static_cast<char>(byte));
  const auto file = writeFile("upload.jpg", picture);

  std::optional<HttpResponse> reply;
  client->uploadFile(server.url("/echo"), {{"id", "812"}, {"action", "upload_image"}}, file,
                     "image/jpeg", keep(reply));
  EXPECT_FALSE(await(reply).isError);

  const auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, picture);
  EXPECT_EQ(received[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(received[0].count("Content-Type"), 1u);
  EXPECT_EQ(received[0].header("id"), "812");
  EXPECT_EQ(received[0].header("action"), "upload_image");
}

TEST_F(HttpClientTest, OnlyFailuresWithoutAnHttpReplyAreErrors) {
  struct Case {
    const char* what;
    std::function<engine::HttpRequestId(HttpClient&, engine::HttpListener)> send;
    bool isError;
    long status;
    std::string response;
  };
  const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/echo";
  const Case cases[] = {
      {"HTTP error status",
       [&](HttpClient& c, auto l) { return c.postForm(server.url("/missing"), {}, {}, l); }, false,
       404, "no such page"},
      {"connection refused", [&](HttpClient& c, auto l) { return c.postForm(refused, {}, {}, l); },
       true, 0, ""},
      {"time-out",
       [&](HttpClient& c, auto l) {
         engine::HttpRequestParams params;
         params.totalTimeout = 200ms;
         return c.request(server.url("/hold"), "POST", params, l);
       },
       true, 0, ""},
      {"upload file missing",
       [&](HttpClient& c, auto l) {
         return c.uploadFile(server.url("/echo"), {}, "/nonexistent/shot.jpg", "image/jpeg", l);
       },
       true, 0, ""},
      {"header with a line break",
       [&](HttpClient& c, auto l) {
         return c.postForm(server.url("/echo"), {{"X-Name", "a\r\nInjected: yes"}}, {}, l);
       },
       true, 0, ""},
      {"not an http address",
       [&](HttpClient& c, auto l) { return c.postForm("file:///etc/hostname", {}, {}, l); }, true,
       0, ""},
  };
  for (const auto& c : cases) {
    std::optional<HttpResponse> reply;
    const auto id = c.send(*client, keep(reply));
    const HttpResponse response = await(reply);
    EXPECT_EQ(response.requestId, id) << c.what;
    EXPECT_EQ(response.isError, c.isError) << c.what;
    EXPECT_EQ(response.status, c.status) << c.what;
    EXPECT_EQ(response.response, c.response) << c.what;
    if (c.isError) {
      EXPECT_FALSE(response.errorMessage.empty()) << c.what;
    }
  }
  for (const auto& r : server.received())
    EXPECT_EQ(r.count("Injected"), 0u) << "a header value smuggled in a header";
}

TEST_F(HttpClientTest, ASlowRequestHoldsUpNoOther) {
  std::optional<HttpResponse> slow, fast;
  client->postForm(server.url("/hold"), {}, {}, keep(slow));
  ASSERT_TRUE(server.waitForRequests(1));
  client->postForm(server.url("/echo"), {}, {}, keep(fast));

  EXPECT_EQ(await(fast).response, " 57\n");
  EXPECT_FALSE(slow.has_value());
  server.release();
  EXPECT_EQ(await(slow).response, "late");
}

TEST_F(HttpClientTest, AListenerCanStartTheNextRequest) {
  std::optional<HttpResponse> second;
  client->postForm(server.url("/echo"), {}, {{"action", "checkUser"}}, [&](const HttpResponse&) {
    client->postForm(server.url("/echo"), {}, {{"action", "getInfoAboutPlayer"}}, keep(second));
  });
  EXPECT_FALSE(await(second).isError);
  const auto received = server.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].body, "action=getInfoAboutPlayer");
}

TEST_F(HttpClientTest, ACancelledRequestNeverReachesItsListener) {
  bool cancelledCalled = false;
  auto mark = [&](const HttpResponse&) { cancelledCalled = true; };
  const auto held = client->postForm(server.url("/hold"), {}, {}, mark);
  const auto quick = client->postForm(server.url("/echo"), {}, {}, mark);
  ASSERT_TRUE(events.waitForTasks(1));  // the quick reply is on its way to the loop
  client->cancel(quick);
  client->cancel(held);
  client->cancel(9999);  // unknown ids are ignored
  EXPECT_EQ(client->pending(), 0u);

  std::optional<HttpResponse> later;
  client->postForm(server.url("/echo"), {}, {}, keep(later));
  EXPECT_FALSE(await(later).isError);
  server.release();
  events.runAll();
  EXPECT_FALSE(cancelledCalled);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsEveryUndeliveredReply) {
  bool called = false;
  auto mark = [&](const HttpResponse&) { called = true; };
  client->postForm(server.url("/echo"), {}, {}, mark);
  ASSERT_TRUE(events.waitForTasks(1));  // a reply is queued but not run
  client->postForm(server.url("/hold"), {}, {}, mark);
  ASSERT_TRUE(server.waitForRequests(2));  // and another is in flight

  client.reset();
  server.release();
  events.runAll();
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, AReplyOverTheCapIsNoReply) {
  constexpr size_t kCap = 64 * 1024;
  HttpClient capped(events.poster(), kCap);
  struct Case {
    std::string path;
    bool isError;
  };
  const Case cases[] = {
      {"/bytes?n=" + std::to_string(kCap), false},
      {"/bytes?n=" + std::to_string(kCap + 1), true},
      {"/endless", true},
  };
  for (const auto& c : cases) {
    std::optional<HttpResponse> reply;
    capped.postForm(server.url(c.path), {}, {}, keep(reply));
    const HttpResponse response = await(reply);
    EXPECT_EQ(response.isError, c.isError) << c.path;
    EXPECT_EQ(response.response.size(), c.isError ? 0 : kCap) << c.path;
  }
}

TEST_F(HttpClientTest, EveryClientCapsAReplyThatNeverEnds) {
  std::optional<HttpResponse> reply;
  client->postForm(server.url("/endless"), {}, {}, keep(reply));
  const HttpResponse response = await(reply);
  EXPECT_TRUE(response.isError);
  EXPECT_TRUE(response.response.empty());
}

TEST_F(HttpClientTest, NoRequestIsSentTwiceWhenAKeptConnectionDrops) {
  OneReplyPerConnectionServer once;
  std::optional<HttpResponse> second;
  client->postForm(once.url(), {}, {{"code", "first"}}, [&](const HttpResponse&) {
    client->postForm(once.url(), {}, {{"code", "second"}}, keep(second));
  });
  EXPECT_TRUE(events.runUntil([&] { return second.has_value(); }));
  // Whether the second comes back as a reply or as a failure, it went out once.
  EXPECT_EQ(once.arrivals(), (std::vector<std::string>{"code=first", "code=second"}));
}

}  // namespace
