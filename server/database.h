// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one small interface the server stores everything through: a connection
// that runs SQL with bound values and groups statements into transactions.
// Two back ends implement it, SQLite (one file, the default) and PostgreSQL.
// SQL is written once, with "?" for every value; each back end turns that into
// its own placeholders. Values are always bound, never spliced into the text.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Dialect { SQLite, PostgreSQL };

// Bytes that are no text (a picture), stored in the back end's binary type.
struct Bytes {
  std::string data;
};
using Value = std::variant<std::monostate, int64_t, std::string, Bytes>;  // monostate: NULL
using Values = std::vector<Value>;
using Row = std::vector<std::optional<std::string>>;  // every column as text; NULL is nothing
using Rows = std::vector<Row>;

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;
  // Runs one statement; its result rows (none for a statement without any).
  virtual Rows run(std::string_view sql, const Values& values = {}) = 0;
  // Runs `work` in one transaction that holds the right to write from its
  // start, so two writers never both read a value and then both change it.
  // Commits when `work` returns true, rolls back when it returns false or throws.
  virtual bool transaction(const std::function<bool()>& work) = 0;
  // False once the link to the database is broken: the pool drops it.
  virtual bool usable() const { return true; }
};

// Opens connections on demand and keeps idle ones for the next request; it
// holds links to the database, never data between requests.
class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Connection>()>;
  ConnectionPool(Factory factory, size_t keepIdle)
      : factory_(std::move(factory)), keep_(keepIdle) {}

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease() { pool_.giveBack(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() const { return c_.get(); }
    Connection& operator*() const { return *c_; }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<Connection> c_;
  };

  Lease acquire();

 private:
  void giveBack(std::unique_ptr<Connection> c);
  Factory factory_;
  size_t keep_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

// "sqlite:PATH" (or a bare path) or "postgresql://..." / "postgres://...".
// Throws DatabaseError for an address of no known kind.
ConnectionPool::Factory connectionFactory(const std::string& address);

// The address without its password, for messages.
std::string redactedAddress(const std::string& address);

// Reads a column that must hold a whole number.
int64_t integerColumn(const Row& row, size_t column);

}  // namespace server
