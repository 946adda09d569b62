// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A disk that fills up or breaks on demand, for the tests of what the game
// does when a write fails: an SQLite file layer that hands everything to the
// system's own and, while told to, refuses every write and truncation with
// the error a full or failing disk gives. While it lives it is the default
// for every connection opened, so the code under test opens files as usual.
#include <sqlite3.h>

namespace boards_test {

class FailingDisk {
 public:
  FailingDisk();
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // SQLITE_FULL (the disk is full) or SQLITE_IOERR_WRITE (it fails) from
  // now on; SQLITE_OK writes again.
  void failWrites(int code);
  void heal() { failWrites(SQLITE_OK); }
  // Writes refused since the disk was made.
  int refused() const;
};

}  // namespace boards_test
