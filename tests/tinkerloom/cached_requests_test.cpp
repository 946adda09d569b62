// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/cached_requests.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/system_text.h"

namespace {

using namespace std::chrono_literals;
using tinkerloom::CachedRequests;

// A loopback server that counts what reaches it and answers "/echo" with the
// path, the body and how many requests it has served, so every fetch is
// recognisable. "/empty" answers with no body; "/gone" breaks the connection.
class CountingServer {
 public:
  CountingServer() {
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content("echo " + req.body + " #" + std::to_string(record(req)), "text/plain");
    });
    server_.Post("/empty",
                 [this](const httplib::Request& req, httplib::Response&) { record(req); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is bound before this thread starts, so port_ is final and url() is usable as soon
    // as the constructor returns.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~CountingServer() {
    // stop() makes listen_after_bind() return. Without it join() would wait forever, and
    // destroying a thread that is still joinable ends the process.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int count() const {
    // Handlers run on the server's threads while the test reads from its own, so both sides take
    // the mutex.
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  int record(const httplib::Request&) {
    std::lock_guard lock(mutex_);
    // Counting and reading happen under one lock, so two simultaneous requests cannot get the same
    // number.
    return ++count_;
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int count_ = 0;
};

class CachedRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The directory is emptied and created before this first use of the cache, so no rows from an
    // earlier run can leak in.
    cache_.cachedRequestInit();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  struct Call {
    tinkerloom::CachedRequestResult result;
    std::optional<engine::HttpResponse> response;  // set once the listener ran
    bool answeredBeforeReturn = false;
  };

  // Sends a request and, when it went to the network, runs the event loop
  // until its listener has been called.
  Call fetch(const std::string& path, const std::string& body, int64_t ttl = 60) {
    Call call;
    engine::HttpRequestParams params;
    params.body = body;
    call.result = cache_.cachedRequest(
        server_.url(path), "POST", [&](const engine::HttpResponse& r) { call.response = r; },
        params, ttl);
    // Sampled before any frame runs, so true means that cachedRequest() itself called the
    // listener.
    call.answeredBeforeReturn = call.response.has_value();
    // This limit uses real time, not now_: a lost answer ends in a failed check instead of a hang,
    // and waiting does not age cache entries.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!call.response && std::chrono::steady_clock::now() < deadline) {
      engine_.runFrame();
      std::this_thread::sleep_for(1ms);
    }
    return call;
  }

  // Rows of the cache table as "key|result|last_request", read from outside.
  std::vector<std::string> rows() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(engine::utf8FromPath(cache_.databasePath()).c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    std::vector<std::string> out;
    sqlite3_exec(
        db, "SELECT request || '|' || result || '|' || last_request FROM cache ORDER BY id",
        [](void* sink, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(sink)->push_back(values[0] ? values[0] : "");
          return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
  }

  // The test name and process id keep tests that run in parallel processes out of each other's
  // directories. It needs a running test, which holds while a fixture is being constructed.
  static std::filesystem::path uniqueDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           ("cached_requests_" + std::string(info->name()) + "_" + std::to_string(getpid()));
  }

  // Members are built in declaration order and destroyed in reverse: cache_ needs http_, dir_ and
  // now_, and http_ needs the engine's poster, so the order must stay.
  std::filesystem::path dir_ = uniqueDir();
  int64_t now_ = 1'700'000'000;
  CountingServer server_;
  engine::Engine engine_;
  engine::HttpClient http_{engine_.poster()};
  // The clock lambda reads now_ at each call, so changing the member moves the cache's time.
  CachedRequests cache_{http_, [this] { return now_; }, dir_};
};

TEST_F(CachedRequestsTest, RepeatWithinTtlIsAnsweredAtOnceWithoutTheNetwork) {
  Call first = fetch("/echo", "a=1");
  ASSERT_TRUE(first.response);
  EXPECT_FALSE(first.result.fromCache);
  EXPECT_NE(first.result.requestId, 0u);
  EXPECT_FALSE(first.answeredBeforeReturn);
  EXPECT_EQ(first.response->response, "echo a=1 #1");

  // Age 59 is still below the default ttl of 60 that fetch() passes.
  now_ += 59;
  Call second = fetch("/echo", "a=1");
  EXPECT_TRUE(second.result.fromCache);
  EXPECT_EQ(second.result.requestId, 0u);
  EXPECT_TRUE(second.answeredBeforeReturn);
  ASSERT_TRUE(second.response);
  EXPECT_FALSE(second.response->isError);
  EXPECT_EQ(second.response->status, 200);
  EXPECT_EQ(second.response->response, "echo a=1 #1");
  EXPECT_EQ(server_.count(), 1);
}

TEST_F(CachedRequestsTest, KeyIsTheUrlFollowedByTheBody) {
  fetch("/echo", "a=1");
  fetch("/echo", "a=2");
  // The repeats run in the opposite order and still get their own numbers, so the two bodies do
  // not share an entry.
  EXPECT_EQ(fetch("/echo", "a=2").response->response, "echo a=2 #2");
  EXPECT_EQ(fetch("/echo", "a=1").response->response, "echo a=1 #1");
  EXPECT_EQ(server_.count(), 2);
  const std::string url = server_.url("/echo");
  EXPECT_EQ(rows(), (std::vector<std::string>{url + "a=1|echo a=1 #1|1700000000",
                                              url + "a=2|echo a=2 #2|1700000000"}));
}

// The stored time must lie strictly within ttl seconds of now on either side;
// a row from the future means the clock was set back.
TEST_F(CachedRequestsTest, FreshnessIsStrictlyWithinTtlOnBothSides) {
  struct Case {
    int64_t shift;
    int64_t ttl;
    bool fromCache;
  };
  // A shift of 59 with ttl 60 is a hit because 59 < 60, while 60 is a miss. The negative shifts
  // mirror this, and the last two cases show that the limit follows the ttl.
  const Case cases[] = {{59, 60, true},   {60, 60, false}, {-59, 60, true},
                        {-60, 60, false}, {5, 10, true},   {10, 10, false}};
  const int64_t start = now_;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " ttl " << c.ttl);
    // Emptying the table for each case makes the first fetch store a row at exactly `start`,
    // whatever the previous case left behind.
    cache_.cachedRequestInit();
    now_ = start;
    fetch("/echo", "");
    now_ = start + c.shift;
    EXPECT_EQ(fetch("/echo", "", c.ttl).result.fromCache, c.fromCache);
  }
}

TEST_F(CachedRequestsTest, ExpiredAnswerIsFetchedAgainAndReplacesTheRow) {
  fetch("/echo", "q");
  now_ += 60;
  Call again = fetch("/echo", "q");
  EXPECT_FALSE(again.result.fromCache);
  EXPECT_EQ(again.response->response, "echo q #2");
  // The entry is 60 seconds old, which is no longer below the ttl. The second answer takes over
  // the key with the new time, leaving one row instead of two.
  EXPECT_EQ(rows(), std::vector<std::string>{server_.url("/echo") + "q|echo q #2|1700000060"});
  EXPECT_EQ(fetch("/echo", "q").response->response, "echo q #2");
}

// Each caller chooses its own freshness for the same key.
TEST_F(CachedRequestsTest, TtlIsChosenPerCall) {
  fetch("/echo", "");
  now_ += 100;
  EXPECT_TRUE(fetch("/echo", "", 300).result.fromCache);
  // The age is still 100 here. Had the hit above renewed the stored time, the age would be 0 and
  // this call would be a hit too.
  EXPECT_FALSE(fetch("/echo", "", 60).result.fromCache);
}

TEST_F(CachedRequestsTest, FailedOrEmptyAnswerForgetsTheKeyAndStillReachesTheListener) {
  // Cache something under each key first, then let it expire.
  const std::string emptyUrl = server_.url("/empty");
  {
    sqlite3* db = nullptr;
    sqlite3_open(engine::utf8FromPath(cache_.databasePath()).c_str(), &db);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cache (request, result, last_request) VALUES (?, 'old', ?)",
                       -1, &insert, nullptr);
    for (const std::string& key : {emptyUrl, std::string("http://127.0.0.1:1/gone")}) {
      sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 2, now_ - 1000);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  ASSERT_EQ(rows().size(), 2u);

  Call empty = fetch("/empty", "");
  ASSERT_TRUE(empty.response);
  EXPECT_FALSE(empty.response->isError);
  EXPECT_EQ(empty.response->response, "");

  Call failed;
  engine::HttpRequestParams params;
  params.connectTimeout = 2s;
  failed.result = cache_.cachedRequest(
      "http://127.0.0.1:1/gone", "POST",
      [&](const engine::HttpResponse& r) { failed.response = r; }, params);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!failed.response && std::chrono::steady_clock::now() < deadline) {
    engine_.runFrame();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(failed.response);
  EXPECT_TRUE(failed.response->isError);
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(fetch("/empty", "").result.fromCache);
}

TEST_F(CachedRequestsTest, InitEmptiesTheCacheOfAnEarlierLaunch) {
  fetch("/echo", "");
  ASSERT_EQ(rows().size(), 1u);
  // A second object over the same directory stands for the next start of the program and shares
  // the database file.
  CachedRequests nextLaunch(
      http_, [this] { return now_; }, dir_);
  nextLaunch.cachedRequestInit();
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(fetch("/echo", "").result.fromCache);
  EXPECT_EQ(server_.count(), 2);
}

TEST_F(CachedRequestsTest, DeleteRemovesEveryKeyContainingTheFragment) {
  fetch("/echo", "user=7");
  fetch("/echo", "user=8");
  fetch("/echo", "page=7");
  // A quote or a percent sign in the fragment is data, never SQL.
  cache_.cacheDelete("'; DROP TABLE cache; --");
  EXPECT_EQ(rows().size(), 3u);
  // "=7" occurs in the keys ending in user=7 and page=7, so only the user=8 row remains.
  cache_.cacheDelete("=7");
  EXPECT_EQ(rows(), std::vector<std::string>{server_.url("/echo") + "user=8|echo user=8 #2|" +
                                             std::to_string(now_)});
  // The fragment is matched against the whole key, so a piece of the host name clears what is
  // left.
  cache_.cacheDelete("127.0.0.1");
  EXPECT_TRUE(rows().empty());
}

TEST_F(CachedRequestsTest, AnswerArrivingAfterTheCacheIsGoneStillReachesTheListener) {
  std::optional<engine::HttpResponse> response;
  {
    // No frame runs inside this block, so the answer is delivered after the cache object is
    // destroyed. The HTTP client belongs to the fixture and lives on.
    CachedRequests shortLived(
        http_, [this] { return now_; }, dir_);
    shortLived.cachedRequestInit();
    shortLived.cachedRequest(server_.url("/echo"), "POST",
                             [&](const engine::HttpResponse& r) { response = r; }, {});
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!response && std::chrono::steady_clock::now() < deadline) {
    engine_.runFrame();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(response);
  // The two spaces surround an empty body.
  EXPECT_EQ(response->response, "echo  #1");
}

TEST_F(CachedRequestsTest, ABrokenCacheTableFallsBackToTheNetwork) {
  sqlite3* db = nullptr;
  sqlite3_open(engine::utf8FromPath(cache_.databasePath()).c_str(), &db);
  sqlite3_exec(db, "DROP TABLE cache", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Call call = fetch("/echo", "x");
  ASSERT_TRUE(call.response);
  EXPECT_EQ(call.response->response, "echo x #1");
}

// Stands outside the fixture because SetUp there would already have called cachedRequestInit().
TEST(CachedRequestsOrder, OperationsBeforeInitAreRefused) {
  engine::Engine engine;
  engine::HttpClient http(engine.poster());
  CachedRequests cache(
      http, [] { return int64_t{0}; }, std::filesystem::temp_directory_path());
  EXPECT_THROW(cache.cachedRequest("http://127.0.0.1:1/", "GET", nullptr, {}), std::logic_error);
  EXPECT_THROW(cache.cacheDelete("x"), std::logic_error);
}

}  // namespace
