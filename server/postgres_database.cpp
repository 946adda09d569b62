#include "server/postgres_database.h"

#include <pqxx/pqxx>

namespace server {
namespace {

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
