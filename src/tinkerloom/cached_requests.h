// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cache in front of HTTP requests: an answer received within the last `ttl`
// seconds is handed out again from a local table instead of asking the server.
// The cache lasts one launch, as cachedRequestInit empties it.
//
// The table `cache` of network_cache.db in the documents folder keys each
// answer by the URL followed directly by the request body.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/net/http_client.h"

namespace tinkerloom {

struct CachedRequestResult {
  bool fromCache = false;
  engine::HttpRequestId requestId = 0;  // 0 when the cache answered
};

class CachedRequests {
 public:
  static constexpr int64_t kDefaultTtlSeconds = 60;
  static constexpr const char* kFileName = "network_cache.db";

  // `wallSeconds` gives the time in whole seconds since the epoch (the engine's
  // wall clock). Nothing is opened until cachedRequestInit.
  CachedRequests(engine::HttpClient& http, std::function<int64_t()> wallSeconds,
                 std::filesystem::path documentsDir);
  ~CachedRequests();
  CachedRequests(const CachedRequests&) = delete;
  CachedRequests& operator=(const CachedRequests&) = delete;

  // Opens (or creates) the database and empties the cache. Throws
  // std::runtime_error when the database cannot be opened or set up.
  void cachedRequestInit();

  // A fresh cached answer goes to the listener before this returns, as a
  // response with isError false and status 200; otherwise the request is sent
  // and its own response reaches the listener once it has been cached. A
  // failed or empty answer forgets what was cached for its key. Throws
  // std::logic_error before cachedRequestInit.
  CachedRequestResult cachedRequest(const std::string& url, const std::string& method,
                                    engine::HttpListener listener, engine::HttpRequestParams params,
                                    int64_t ttl = kDefaultTtlSeconds);

  // Forgets every answer whose key contains `fragment` (SQL LIKE, so "%" and
  // "_" in it match anything and letters match either case).
  void cacheDelete(std::string_view fragment);

  std::filesystem::path databasePath() const { return documentsDir_ / kFileName; }

 private:
  struct Store;
  sqlite3* db() const;

  engine::HttpClient& http_;
  std::function<int64_t()> wallSeconds_;
  std::filesystem::path documentsDir_;
  // Shared with the replies in flight, which must not write into a cache that
  // is gone.
  std::shared_ptr<Store> store_;
};

}  // namespace tinkerloom
