// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/database.h"

#include <charconv>

#include "server/postgres_database.h"
#include "server/sqlite_database.h"

namespace server {

ConnectionPool::Lease ConnectionPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  // Opened after the lock is released, so a slow connect does not hold up threads that take or
  // return idle connections.
  return Lease(*this, factory_());
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> c) {
  // A broken connection is closed here instead of being lent out again.
  if (!c || !c->usable()) return;
  std::lock_guard lock(mutex_);
  // Beyond keep_ idle connections, the extra one is closed when c goes out of scope. The pool
  // limits what it keeps, not how many are open at once.
  if (idle_.size() < keep_) idle_.push_back(std::move(c));
}

ConnectionPool::Factory connectionFactory(const std::string& address) {
  if (address.starts_with("postgresql://") || address.starts_with("postgres://")) {
    return [address] { return openPostgres(address); };
  }
  std::string path = address.starts_with("sqlite:") ? address.substr(7) : address;
  if (path.empty() || address.find("://") != std::string::npos) {
    throw DatabaseError("unknown database address (use sqlite:PATH or postgresql://...): " +
                        redactedAddress(address));
  }
  return [path] { return openSqlite(path); };
}

std::string redactedAddress(const std::string& address) {
  const auto scheme = address.find("://");
  const auto at = address.find('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) {
    // key=value form: hide a password= value.
    const auto pw = address.find("password=");
    if (pw == std::string::npos) return address;
    const auto end = address.find_first_of(" &", pw);
    return address.substr(0, pw + 9) + "***" +
           (end == std::string::npos ? "" : address.substr(end));
  }
  const auto colon = address.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return address;
  return address.substr(0, colon + 1) + "***" + address.substr(at);
}

int64_t integerColumn(const Row& row, size_t column) {
  if (column >= row.size() || !row[column]) throw DatabaseError("expected a number, got NULL");
  const std::string& text = *row[column];
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text with anything left over, such as "12.0", and numbers beyond 64 bits throw instead of
  // giving a partial value.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw DatabaseError("expected a number, got \"" + text + "\"");
  }
  return value;
}

}  // namespace server
