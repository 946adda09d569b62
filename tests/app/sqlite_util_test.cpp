// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sqlite_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace {

// Counts on the connection under test, which would also see its own uncommitted rows, so the
// autocommit check is needed beside it.
int64_t rows(sqlite3* db) {
  app::sqlite::Statement count(db, "SELECT COUNT(*) FROM t");
  count.step();
  return count.columnInt(0);
}

using Reading = std::unique_ptr<app::sqlite::Statement>;

struct FailedWork {
  const char* label;
  std::function<void(sqlite3*, Reading&)> work;
  const char* error;  // what the thrown error says
};

// Whatever fails inside, nothing of the transaction stays, none is left open,
// and the error thrown is the one that says what went wrong.
TEST(WriteTransaction, AFailureRollsBackAndThrowsTheFirstError) {
  const FailedWork cases[] = {
      {"a statement fails",
       [](sqlite3* db, Reading&) {
         app::sqlite::exec(db, "INSERT INTO t VALUES (1)");
         app::sqlite::Statement(db, "INSERT INTO t VALUES (NULL)").run();
       },
       "NOT NULL constraint failed: t.x"},
      {"the caller's own work fails",
       [](sqlite3* db, Reading&) {
         app::sqlite::exec(db, "INSERT INTO t VALUES (1)");
         throw std::runtime_error("no board");
       },
       "no board"},
      {"a statement is left in the middle of its rows",
       [](sqlite3* db, Reading& reading) {
         app::sqlite::exec(db, "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
         // The test owns this statement, so it outlives the callback and the rollback meets a
         // reader that has had one of its two rows.
         reading = std::make_unique<app::sqlite::Statement>(db, "SELECT x FROM t");
         reading->step();
         throw std::runtime_error("stopped while reading");
       },
       "stopped while reading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    brind_test::TempDir dir;
    const auto db =
        app::sqlite::open((dir / "t.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    app::sqlite::exec(db.get(), "CREATE TABLE t (x INTEGER NOT NULL)");
    // Declared after db, so it is destroyed first and the statement is finalized before its
    // connection closes.
    Reading reading;
    try {
      app::sqlite::inWriteTransaction(db.get(), [&] { c.work(db.get(), reading); });
      ADD_FAILURE() << "the failure went unnoticed";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0) << "no transaction left open";
    EXPECT_EQ(rows(db.get()), 0);
    app::sqlite::inWriteTransaction(
        db.get(), [&] { app::sqlite::exec(db.get(), "INSERT INTO t VALUES (3)"); });
    EXPECT_EQ(rows(db.get()), 1) << "the next transaction goes through";
  }
}

}  // namespace
