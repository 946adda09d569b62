// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A store on a fresh database of either back end, for tests that run the same
// cases on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "server/database.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace server_test {

enum class Backend { SQLite, PostgreSQL };
std::string backendName(const testing::TestParamInfo<Backend>& info);
// "SQLite" or "PostgreSQL" where a test prints its parameter.
void PrintTo(Backend backend, std::ostream* os);

// The address of a fresh database of `backend`; skips the test when
// PostgreSQL is not installed.
std::string freshDatabase(Backend backend, const brind_test::TempDir& dir);

class StoreTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  brind_test::TempDir dir_;
  std::string address_;
  std::unique_ptr<server::ConnectionPool> pool_;
  std::unique_ptr<server::Store> store_;
  int64_t now_ = 1'800'000'000;
};

}  // namespace server_test
