// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/postgres_database.h"

#include <pqxx/pqxx>

namespace server {
namespace {

constexpr pqxx::oid kByteaType = 17;

// Binary values travel as bytea's hex text, "\x" and two digits a byte, both ways.
std::string byteaText(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

std::string bytesOfByteaText(std::string_view text) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  if (!text.starts_with("\\x")) throw DatabaseError("postgresql: a bytea value not in hex");
  std::string bytes;
  bytes.reserve((text.size() - 2) / 2);
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1]));
  }
  return bytes;
}

class PostgresConnection : public Connection {
 public:
  explicit PostgresConnection(const std::string& address) try : conn_(address) {
  } catch (const std::exception& e) {
    // libpq's message may quote the address, password and all.
    throw DatabaseError("cannot connect to PostgreSQL at " + redactedAddress(address));
  }

  Dialect dialect() const override { return Dialect::PostgreSQL; }

  Rows run(std::string_view sql, const Values& values) override {
    try {
      const std::string text = numberedPlaceholders(sql);
      std::vector<std::string> storage;
      storage.reserve(values.size());
      std::vector<const char*> params;
      for (const Value& value : values) {
        if (const auto* number = std::get_if<int64_t>(&value)) {
          storage.push_back(std::to_string(*number));
          params.push_back(storage.back().c_str());
        } else if (const auto* s = std::get_if<std::string>(&value)) {
          storage.push_back(*s);
          params.push_back(storage.back().c_str());
        } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
          storage.push_back(byteaText(bytes->data));
          params.push_back(storage.back().c_str());
        } else {
          params.push_back(nullptr);
        }
      }
      const auto bound = pqxx::prepare::make_dynamic_params(params);
      if (work_) return rowsOf(work_->exec_params(text, bound));
      pqxx::nontransaction once(conn_);
      return rowsOf(once.exec_params(text, bound));
    } catch (const pqxx::failure& e) {
      throw DatabaseError(std::string("postgresql: ") + e.what());
    }
  }

  bool transaction(const std::function<bool()>& work) override {
    pqxx::work txn(conn_);
    work_ = &txn;
    bool commit = false;
    try {
      commit = work();
      work_ = nullptr;
      if (commit) txn.commit();
    } catch (const pqxx::failure& e) {
      work_ = nullptr;
      throw DatabaseError(std::string("postgresql: ") + e.what());
    } catch (...) {
      work_ = nullptr;
      throw;
    }
    return commit;
  }

  bool usable() const override { return conn_.is_open(); }

 private:
  static Rows rowsOf(const pqxx::result& result) {
    Rows rows;
    rows.reserve(result.size());
    for (const auto& r : result) {
      Row row;
      for (const auto& field : r) {
        if (field.is_null()) {
          row.emplace_back();
        } else if (field.type() == kByteaType) {
          row.emplace_back(bytesOfByteaText(std::string_view(field.c_str(), field.size())));
        } else {
          row.emplace_back(std::string(field.c_str(), field.size()));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  pqxx::connection conn_;
  pqxx::work* work_ = nullptr;
};

}  // namespace

std::string numberedPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int n = 0;
  bool quoted = false;
  for (char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

std::unique_ptr<Connection> openPostgres(const std::string& address) {
  return std::make_unique<PostgresConnection>(address);
}

}  // namespace server
