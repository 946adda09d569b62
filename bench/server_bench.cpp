// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's server under load on loopback: a bounded burst of signed
// requests from a pool of client threads, for checkUser and checkCode on
// SQLite and on a throw-away PostgreSQL cluster, against a bare handler of the
// same HTTP layer answering "1" in the same run. Each run reports requests
// per second and the 50th and 99th percentile latency; at the end, each
// endpoint's throughput as a share of the bare handler's (the figure to watch).
// Last, the health check's latency while 1,000 connections trickle a request
// header a byte at a time.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/endpoints.h"
#include "protocol/form_encoding.h"
#include "protocol/request_signing.h"
#include "protocol/service_config.h"
#include "server/database.h"
#include "server/game_services.h"
#include "server/http_server.h"
#include "server/migrations.h"
#include "server/store.h"
#include "server/support/postgres_cluster.h"

namespace {

constexpr int kClients = 8;
constexpr int kRequestsPerBurst = 4000;
constexpr int kPlayers = 1000;
constexpr int kServerThreads = 8;

protocol::ServiceKeys keys() {
  static const protocol::ServiceKeys k =
      protocol::ServiceConfig::load(std::string(BRIND_RESOURCE_DIR) + "/config/services.ini",
                                    [](const std::string&) { return std::optional<std::string>(); })
          .keys();
  return k;
}

// One HTTP server on a free loopback port, stopped with the object.
class Listener {
 public:
  explicit Listener(server::HttpHandler handler, server::HttpLimits limits = {}) {
    limits.workers = kServerThreads;
    http_ = std::make_unique<server::HttpServer>(limits, std::move(handler));
    port_ = http_->listen("127.0.0.1", 0);
    http_->start();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  std::unique_ptr<server::HttpServer> http_;
  int port_ = 0;
};

// The real endpoints over one database.
struct ServerUnderTest {
  explicit ServerUnderTest(const std::string& address)
      : pool(server::connectionFactory(address), 64), store(pool) {
    server::migrate(*pool.acquire());
    for (int i = 0; i < kPlayers; ++i)
      store.addPlayer("bench #" + std::to_string(i), "device-" + std::to_string(i));
    store.addPromoCode({"LOAD", 1, 1'000'000'000, 0, std::nullopt, 0});
    server::ServiceSettings settings;
    settings.keys = keys();
    settings.requestsPerSecond = 0;  // one client address sends everything
    settings.accessLog = false;
    services = std::make_unique<server::GameServices>(store, settings);
    server::HttpLimits limits;
    limits.connectionsPerAddress = 0;  // every client, slow or not, is on loopback
    limits.connections = 5000;
    listener = std::make_unique<Listener>(
        [this](const server::HttpRequest& request) { return services->handle(request); }, limits);
  }
  server::ConnectionPool pool;
  server::Store store;
  std::unique_ptr<server::GameServices> services;
  std::unique_ptr<Listener> listener;
};

// A temporary folder for the SQLite file, removed when the program ends.
struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/brind-bench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

std::string sqliteFile() {
  static const BenchFolder folder;
  return (folder.path / "server.db").string();
}

ServerUnderTest* serverOn(const std::string& backend) {
  static std::map<std::string, std::unique_ptr<ServerUnderTest>> servers;
  auto& slot = servers[backend];
  if (!slot) {
    if (backend == "SQLite") {
      slot = std::make_unique<ServerUnderTest>("sqlite:" + sqliteFile());
    } else if (auto* cluster = server_test::PostgresCluster::shared()) {
      slot = std::make_unique<ServerUnderTest>(cluster->newDatabase());
    }
  }
  return slot.get();
}

const Listener& bareHandler() {
  static Listener bare([](const server::HttpRequest&) { return server::Reply{200, "1"}; });
  return bare;
}

using RequestMaker = std::function<std::pair<std::string, std::string>(int client, int i)>;

std::pair<std::string, std::string> checkUser(int client, int i) {
  return {protocol::kGatewayPath,
          protocol::formEncode({{"action", "checkUser"},
                                {"userid", std::to_string(1 + (client * 7919 + i) % kPlayers)}})};
}

// Every request a device redeeming for the first time: the full transaction.
std::pair<std::string, std::string> checkCode(int client, int i) {
  static std::atomic<int64_t> serial{0};
  const std::string device = "bench-" + std::to_string(serial++) + "-" + std::to_string(client);
  const std::string code = "LOAD", t = std::to_string(1'700'000'000 + i);
  return {protocol::kRedemptionPath,
          protocol::formEncode({{"action", "checkCode"},
                                {"hash", protocol::enhashdid(keys(), device, code + t)},
                                {"deviceID", device},
                                {"t", t},
                                {"app", ""},
                                {"code", code}})};
}

std::map<std::string, double> throughput;  // by benchmark name, the last run's

struct BurstResult {
  double seconds = 0;
  std::vector<double> latencies;  // microseconds, sorted
  int failures = 0;
};

// kRequestsPerBurst requests from kClients threads, each on one kept-alive
// connection; every reply must be "1".
BurstResult runBurst(const std::string& url, const RequestMaker& make) {
  std::vector<std::vector<double>> latencies(kClients);
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client(url);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);  // as libcurl, the game's client, does
      for (int i = 0; i < kRequestsPerBurst / kClients; ++i) {
        const auto [path, body] = make(c, i);
        const auto sent = std::chrono::steady_clock::now();
        const auto reply = client.Post(path, body, "application/x-www-form-urlencoded");
        latencies[c].push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
        if (!reply || reply->body != "1") ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  BurstResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& l : latencies)
    result.latencies.insert(result.latencies.end(), l.begin(), l.end());
  std::sort(result.latencies.begin(), result.latencies.end());
  result.failures = failures;
  return result;
}

// One untimed burst first (threads, connections, caches), then the timed ones;
// the counters are over all timed bursts.
void burst(benchmark::State& state, const std::string& name, const std::string& url,
           const RequestMaker& make) {
  runBurst(url, make);
  std::vector<double> all;
  double seconds = 0;
  int failures = 0;
  for (auto _ : state) {
    BurstResult r = runBurst(url, make);
    state.SetIterationTime(r.seconds);
    seconds += r.seconds;
    failures += r.failures;
    all.insert(all.end(), r.latencies.begin(), r.latencies.end());
  }
  std::sort(all.begin(), all.end());
  state.counters["req_per_s"] = all.size() / seconds;
  state.counters["p50_us"] = all[all.size() / 2];
  state.counters["p99_us"] = all[all.size() * 99 / 100];
  state.counters["failures"] = failures;
  throughput[name] = all.size() / seconds;
  if (failures > 0) state.SkipWithError("some replies were not what the game expects");
}

void BM_BareHandler(benchmark::State& state) {
  burst(state, "bare handler", bareHandler().url(), checkUser);
}

void BM_Endpoint(benchmark::State& state, const std::string& name, const std::string& backend,
                 RequestMaker make) {
  ServerUnderTest* server = serverOn(backend);
  if (!server) {
    state.SkipWithError("PostgreSQL is not installed here");
    for (auto _ : state) {
    }
    return;
  }
  burst(state, name, server->listener->url(), make);
}

// Connections that each send a request header a byte at a time, as long as
// the object lives (and the server keeps them).
class SlowClients {
 public:
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) close(fd);
        break;
      }
      sockets_.push_back(fd);
    }
    trickler_ = std::thread([this] {
      static constexpr std::string_view kHeader =
          "POST /brindlewick/gateway.php HTTP/1.1\r\nX-Slow: ";
      for (size_t byte = 0; !done_; ++byte) {
        const char c = byte < kHeader.size() ? kHeader[byte] : 'a';
        for (const int fd : sockets_) (void)send(fd, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (int wait = 0; wait < 10 && !done_; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
    });
  }
  ~SlowClients() {
    done_ = true;
    trickler_.join();
    for (const int fd : sockets_) close(fd);
  }
  size_t held() const { return sockets_.size(); }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> done_{false};
  std::thread trickler_;
};

// /health on the real server, each probe on a connection of its own, while
// 1,000 slow connections are held.
void BM_HealthWithSlowConnections(benchmark::State& state) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  ServerUnderTest* server = serverOn("SQLite");
  const SlowClients slow(server->listener->port(), 1000);
  std::vector<double> latencies;
  int failures = 0;
  for (auto _ : state) {
    for (int probe = 0; probe < 200; ++probe) {
      httplib::Client client(server->listener->url());
      client.set_connection_timeout(15);
      client.set_read_timeout(15);
      const auto sent = std::chrono::steady_clock::now();
      const auto reply = client.Get("/health");
      latencies.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
              .count());
      if (!reply || reply->body != "ok") ++failures;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["slow_connections"] = static_cast<double>(slow.held());
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  state.counters["failures"] = failures;
}

// Prints each endpoint's requests per second as a share of the bare handler's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto bare = std::find_if(throughput.begin(), throughput.end(),
                                   [](const auto& e) { return e.first == "bare handler"; });
    if (bare == throughput.end()) return;
    for (const auto& [name, rate] : throughput) {
      if (name == bare->first) continue;
      std::printf("throughput %s : bare handler = %.3f (%.0f vs %.0f requests/s)\n", name.c_str(),
                  rate / bare->second, rate, bare->second);
    }
  }
};

}  // namespace

BENCHMARK(BM_BareHandler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Endpoint, checkUser_SQLite, "checkUser SQLite", "SQLite", checkUser)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Endpoint, checkCode_SQLite, "checkCode SQLite", "SQLite", checkCode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Endpoint, checkUser_PostgreSQL, "checkUser PostgreSQL", "PostgreSQL",
                  checkUser)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Endpoint, checkCode_PostgreSQL, "checkCode PostgreSQL", "PostgreSQL",
                  checkCode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_HealthWithSlowConnections)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
