// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/support/store_fixture.h"

#include "server/migrations.h"
#include "server/support/postgres_cluster.h"

namespace server_test {

std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return testing::PrintToString(info.param);
}

void PrintTo(Backend backend, std::ostream* os) {
  *os << (backend == Backend::SQLite ? "SQLite" : "PostgreSQL");
}

std::string freshDatabase(Backend backend, const brind_test::TempDir& dir) {
  if (backend == Backend::SQLite) return "sqlite:" + (dir / "server.db").string();
  std::string why;
  PostgresCluster* cluster = PostgresCluster::shared(&why);
  if (!cluster) {
    // Only a machine without PostgreSQL skips; a cluster that fails to start fails.
    if (why.starts_with("PostgreSQL is not installed")) return "";
    ADD_FAILURE() << why;
    return "";
  }
  return cluster->newDatabase();
}

void StoreTest::SetUp() {
  address_ = freshDatabase(GetParam(), dir_);
  // Empty stands for a missing PostgreSQL or a failed start; only the second has recorded a
  // failure.
  if (address_.empty()) {
    if (HasFailure()) FAIL() << "no database to test on";
    GTEST_SKIP() << "PostgreSQL is not installed here";
  }
  pool_ = std::make_unique<server::ConnectionPool>(server::connectionFactory(address_), 16);
  server::migrate(*pool_->acquire());
  // The clock reads now_ at each call, so a test moves time by changing that field.
  store_ = std::make_unique<server::Store>(*pool_, [this] { return now_; });
}

}  // namespace server_test
