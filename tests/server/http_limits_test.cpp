// SPDX-License-Identifier: GPL-3.0-or-later
// What one client can make a connection cost: headers past their caps, bodies
// past the limit (declared or chunked), requests trickled a byte at a time,
// idle connections, and many of them at once, each against the real endpoints
// on a loopback port. Every loop here is bounded in count and in time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/support/raw_client.h"
#include "server/support/running_server.h"
#include "server/support/services_fixture.h"

namespace {

using namespace std::chrono_literals;
using server_test::healthProbe;
using server_test::RawClient;

constexpr const char* kReportHeader =
    "POST /quorrin/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n";

class HttpLimitsTest : public server_test::ServicesTest {
 protected:
  void SetUp() override {
    limits_.bodyBytes = 4096;
    limits_.requestDeadline = 1s;
    limits_.idleTimeout = 500ms;
    limits_.connectionsPerAddress = 0;  // every test client is on 127.0.0.1
    start({}, limits_);
  }
  void restartWith(const server::HttpLimits& limits) {
    limits_ = limits;
    start({}, limits_);
  }

  server::HttpLimits limits_;
};

TEST_F(HttpLimitsTest, HeaderBlocksPastTheirCapsAreRefused) {
  const auto fields = [](int count) {
    std::string block;
    for (int i = 0; i < count; ++i) block += "X-Field-" + std::to_string(i) + ": v\r\n";
    return block;
  };
  const struct {
    const char* name;
    std::string extraHeaders;
    int status;
  } cases[] = {
      {"100 fields with Host", fields(99), 200},
      {"101 fields with Host", fields(100), 431},
      {"one line of 20 kB", "X-Long: " + std::string(20'000, 'a') + "\r\n", 431},
      {"a block of 17 kB in short lines", fields(1000), 431},
  };
  for (const auto& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(
        client.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.extraHeaders + "\r\n"))
        << c.name;
    EXPECT_EQ(client.replyStatus(), c.status) << c.name;
  }
}

// The deadline is far off here, so an answer can only be the server's judgement
// of the header.
TEST_F(HttpLimitsTest, ADeclaredBodyLengthIsJudgedBeforeAnyBodyArrives) {
  server::HttpLimits limits = limits_;
  limits.requestDeadline = 60s;
  restartWith(limits);
  const struct {
    const char* length;
    int status;
  } cases[] = {
      {"4097", 413},   {"9223372036854775807", 413}, {"18446744073709551616", 400}, {"-1", 400},
      {"12, 13", 400},
  };
  for (const auto& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(
        client.send(std::string(kReportHeader) + "Content-Length: " + c.length + "\r\n\r\n"));
    EXPECT_EQ(client.replyStatus(10s), c.status) << c.length;
    EXPECT_TRUE(client.closedWithin(10s)) << c.length;
  }
}

TEST_F(HttpLimitsTest, ChunkedBodiesCountAgainstTheLimit) {
  RawClient client(port_);
  ASSERT_TRUE(client.send(std::string(kReportHeader) + "Transfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk = "3e8\r\n" + std::string(1000, 'a') + "\r\n";
  for (int i = 0; i < 5 && client.send(chunk); ++i) {
  }
  EXPECT_EQ(client.replyStatus(), 413);
  EXPECT_TRUE(store_->recentErrorReports(5).empty());

  RawClient small(port_);
  const std::string form = "action=getErrorStatus";
  ASSERT_TRUE(small.send(std::string(kReportHeader) + "Transfer-Encoding: chunked\r\n\r\n15\r\n" +
                         form + "\r\n0\r\n\r\n"));
  EXPECT_EQ(small.replyStatus(), 200) << "a chunked body within the limit is read";
}

// A byte every 100 ms keeps each of these alive forever unless the deadline
// runs from the request's first byte.
TEST_F(HttpLimitsTest, TrickledRequestsEndAtTheirDeadline) {
  const struct {
    const char* name;
    std::string start, drip;
  } attacks[] = {
      {"slow header", "POST /brindlewick/gateway.php HTTP/1.1\r\nX-Slow: ", "a"},
      {"slow body", std::string(kReportHeader) + "Content-Length: 4000\r\n\r\n", "a"},
      {"chunked forever", std::string(kReportHeader) + "Transfer-Encoding: chunked\r\n\r\n",
       "1\r\na\r\n"},
  };
  std::vector<std::unique_ptr<RawClient>> clients;
  for (const auto& a : attacks) {
    clients.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(clients.back()->send(a.start)) << a.name;
  }
  std::vector<bool> closed(clients.size(), false);
  // 60 drips would take 6 s: five times the deadline.
  for (int drip = 0; drip < 60; ++drip) {
    for (size_t i = 0; i < clients.size(); ++i) {
      if (!closed[i]) closed[i] = !clients[i]->send(attacks[i].drip);
    }
    for (size_t i = 0; i < clients.size(); ++i) {
      if (!closed[i]) closed[i] = clients[i]->closedWithin(100ms / clients.size());
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_TRUE(closed[i]) << attacks[i].name;
  EXPECT_EQ(healthProbe(port_, 5s), "ok");
}

TEST_F(HttpLimitsTest, IdleConnectionsAreClosed) {
  RawClient silent(port_);
  RawClient keptAlive(port_);
  ASSERT_TRUE(keptAlive.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(keptAlive.replyStatus(), 200);
  ASSERT_TRUE(keptAlive.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(keptAlive.replyStatus(), 200) << "kept alive for the next request";
  EXPECT_TRUE(keptAlive.closedWithin(10s)) << "then closed while it waits";
  EXPECT_TRUE(silent.closedWithin(10s)) << "one that never sends a byte, too";
}

TEST_F(HttpLimitsTest, HealthAnswersWhileManySlowConnectionsAreHeld) {
  server::HttpLimits limits = limits_;
  limits.requestDeadline = 60s;
  restartWith(limits);
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 300; ++i) {
    slow.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(slow.back()->send("POST /brindlewick/gateway.php HTTP/1.1\r\nX-Slow: ")) << i;
  }
  int answered = 0;
  for (int probe = 0; probe < 30; ++probe) {
    for (auto& client : slow) client->send("a");
    // Far above what a probe takes and far below the deadline the slow ones
    // would have to reach before a server that gives each its own thread
    // answered again.
    if (healthProbe(port_, 2s) == "ok") ++answered;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(answered, 30);
  int stillHeld = 0;
  for (auto& client : slow) stillHeld += client->send("a") ? 1 : 0;
  EXPECT_EQ(stillHeld, 300) << "the slow ones were held, not dropped";
}

TEST_F(HttpLimitsTest, PastTheAddressCapTheLongestIdleConnectionGoes) {
  server::HttpLimits limits = limits_;
  limits.connectionsPerAddress = 3;
  limits.idleTimeout = 60s;
  limits.requestDeadline = 60s;
  restartWith(limits);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<RawClient>(port_));
    std::this_thread::sleep_for(20ms);  // accepted in this order
  }
  EXPECT_EQ(healthProbe(port_, 5s), "ok");
  EXPECT_TRUE(idle[0]->closedWithin(5s)) << "the longest idle made room";
  EXPECT_FALSE(idle[1]->closedWithin(200ms));

  // Three connections in the middle of a request: nobody to displace.
  idle.clear();
  std::this_thread::sleep_for(200ms);
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(busy.back()->send("POST /brindlewick/gateway.php HTTP/1.1\r\n"));
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(healthProbe(port_, 5s), std::nullopt) << "refused";
  for (auto& client : busy) EXPECT_FALSE(client->closedWithin(100ms));
}

// The real binary, flooded with endless header lines on four connections.
TEST(HeaderFloodTest, EndlessHeaderLinesCostTheServerNoMemory) {
  brind_test::TempDir dir;
  server_test::RunningServer server(dir.path() / "server", "", {"--quiet"});
  const long before = server.statusKb("VmHWM");
  ASSERT_GT(before, 0);
  const std::string line = "X-Flood: " + std::string(8 * 1024, 'a') + "\r\n";
  constexpr size_t kMostBytes = 64 * 1024 * 1024;  // per connection
  std::vector<std::thread> floods;
  std::vector<size_t> sent(4, 0);
  for (size_t c = 0; c < sent.size(); ++c) {
    floods.emplace_back([&, c] {
      RawClient client(server.port());
      if (!client.send("POST /brindlewick/gateway.php HTTP/1.1\r\n")) return;
      while (sent[c] < kMostBytes && client.send(line)) sent[c] += line.size();
    });
  }
  for (auto& t : floods) t.join();
  for (size_t c = 0; c < sent.size(); ++c) {
    EXPECT_LT(sent[c], kMostBytes) << "connection " << c << " was never cut off";
  }
  const long after = server.statusKb("VmHWM");
  EXPECT_LT(after - before, 100 * 1024) << before << " kB before, peak " << after << " kB";
  EXPECT_EQ(healthProbe(server.port(), 5s), "ok");
}

}  // namespace
