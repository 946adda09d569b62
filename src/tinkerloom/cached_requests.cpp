// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/cached_requests.h"

#include "engine/log.h"
#include "engine/system_text.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace tinkerloom {

namespace {

// A type of its own, so that the handlers here catch database failures and let the
// std::logic_error of an unopened cache pass.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One prepared statement, finalised on scope exit; every value is bound.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // If this throws, the destructor does not run, but SQLite leaves the statement null on a
    // failed prepare, so there is nothing to finalise.
    check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text) {
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int index, int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  bool step() {
    int rc = sqlite3_step(stmt_);
    // Row and done are success codes other than SQLITE_OK, so they must be sorted out before
    // check, which would throw on both.
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) check(rc);
    return false;
  }
  void run() {
    while (step()) {
    }
  }
  std::string text(int column) const {
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The explicit length keeps zero bytes inside the text; an SQL NULL becomes an empty string.
    return bytes ? std::string(bytes, sqlite3_column_bytes(stmt_, column)) : std::string();
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw SqlError(text);
  }
}

// The newest stored answer for `key` that arrived strictly within `ttl`
// seconds of now on either side (a clock set back makes rows from the future).
std::optional<std::string> freshAnswer(sqlite3* db, const std::string& key, int64_t now,
                                       int64_t ttl) {
  // With now 1000 and ttl 60 this takes rows stamped 941 to 1059; a ttl of 0 matches none.
  // Ascending ids make the last row read the newest.
  Statement select(db,
                   "SELECT result FROM cache WHERE request = ? AND last_request > ? "
                   "AND last_request < ? ORDER BY id");
  select.bind(1, key).bind(2, now - ttl).bind(3, now + ttl);
  std::optional<std::string> answer;
  while (select.step()) answer = select.text(0);
  return answer;
}

void storeAnswer(sqlite3* db, const std::string& key, const engine::HttpResponse& response,
                 int64_t now) {
  // Deleting first keeps at most one row per key and lets a failed or empty reply clear the old
  // one.
  Statement(db, "DELETE FROM cache WHERE request = ?").bind(1, key).run();
  if (response.isError || response.response.empty()) return;
  Statement(db, "INSERT INTO cache (request, result, last_request) VALUES (?, ?, ?)")
      .bind(1, key)
      .bind(2, response.response)
      .bind(3, now)
      .run();
}

}  // namespace

struct CachedRequests::Store {
  sqlite3* db = nullptr;
  ~Store() { sqlite3_close_v2(db); }
};

CachedRequests::CachedRequests(engine::HttpClient& http, std::function<int64_t()> wallSeconds,
                               std::filesystem::path documentsDir)
    : http_(http), wallSeconds_(std::move(wallSeconds)), documentsDir_(std::move(documentsDir)) {}

CachedRequests::~CachedRequests() = default;

void CachedRequests::cachedRequestInit() {
  auto store = std::make_shared<Store>();
  const std::string path = engine::utf8FromPath(databasePath());
  if (sqlite3_open_v2(path.c_str(), &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    std::string why = store->db ? sqlite3_errmsg(store->db) : "out of memory";
    throw std::runtime_error("cannot open " + path + ": " + why);
  }
  try {
    exec(store->db, "DROP TABLE IF EXISTS cache");
    exec(store->db,
         "CREATE TABLE IF NOT EXISTS cache (id INTEGER PRIMARY KEY AUTOINCREMENT, "
         "request TEXT, result TEXT, last_request INT)");
    exec(store->db, "CREATE INDEX IF NOT EXISTS index_name ON cache (request)");
  } catch (const SqlError& e) {
    throw std::runtime_error("cannot set up " + path + ": " + e.what());
  }
  store_ = std::move(store);
}

sqlite3* CachedRequests::db() const {
  if (!store_) throw std::logic_error("cachedRequestInit has not run");
  return store_->db;
}

CachedRequestResult CachedRequests::cachedRequest(const std::string& url, const std::string& method,
                                                  engine::HttpListener listener,
                                                  engine::HttpRequestParams params, int64_t ttl) {
  const std::string key = url + params.body;
  std::optional<std::string> answer;
  try {
    answer = freshAnswer(db(), key, wallSeconds_(), ttl);
  } catch (const SqlError& e) {
    // A cache that cannot be read is a miss: the server still answers.
    engine::log::warning("request cache: %s", e.what());
  }
  if (answer) {
    engine::HttpResponse hit;
    hit.status = 200;
    hit.response = std::move(*answer);
    if (listener) listener(hit);
    return {true, 0};
  }
  std::weak_ptr<Store> weakStore = store_;
  auto onReply = [weakStore, key, clock = wallSeconds_,
                  listener = std::move(listener)](const engine::HttpResponse& response) {
    if (auto store = weakStore.lock()) {
      // A cache that cannot be written must not keep the answer from its caller.
      try {
        storeAnswer(store->db, key, response, clock());
      } catch (const SqlError& e) {
        engine::log::warning("request cache: %s", e.what());
      }
    }
    if (listener) listener(response);
  };
  auto id = http_.request(url, method, std::move(params), std::move(onReply));
  return {false, id};
}

void CachedRequests::cacheDelete(std::string_view fragment) {
  std::string pattern = "%";
  pattern.append(fragment).append("%");
  Statement(db(), "DELETE FROM cache WHERE request LIKE ?").bind(1, pattern).run();
}

}  // namespace tinkerloom
