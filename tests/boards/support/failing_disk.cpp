// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/support/failing_disk.h"

#include <cstddef>
#include <stdexcept>

namespace boards_test {
namespace {

sqlite3_vfs* system_ = nullptr;
sqlite3_vfs layer_;
bool installed_ = false;
int failure_ = SQLITE_OK;
int refused_ = 0;

// The file as SQLite sees it, with the system's own file right behind it.
struct File {
  // Must come first: SQLite hands back a pointer to the base, and realOf casts it to File.
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realOf(sqlite3_file* file) {
  return reinterpret_cast<File*>(file)->real();
}

int refuse() {
  ++refused_;
  return failure_;
}

int closeFile(sqlite3_file* f) {
  return realOf(f)->pMethods->xClose(realOf(f));
}
int readFile(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int writeFile(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (failure_ != SQLITE_OK) return refuse();
  return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int truncateFile(sqlite3_file* f, sqlite3_int64 size) {
  if (failure_ != SQLITE_OK) return refuse();
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// Passed on even while writes are refused, so refused() counts only writes and truncations.
int syncFile(sqlite3_file* f, int flags) {
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int lock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int unlock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int checkReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int sectorSize(sqlite3_file* f) {
  return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int deviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) {
  realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shmUnmap(sqlite3_file* f, int deleteFlag) {
  return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2: no memory-mapped reads, so every page goes through readFile.
const sqlite3_io_methods kMethods = {
    2,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    nullptr,
    nullptr,
};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* layered = reinterpret_cast<File*>(file);
  // SQLite calls xClose on a file whose pMethods is set, even when opening failed. The pointer is
  // therefore cleared first and set only if the system's open filled in its own, so that closeFile
  // has something to forward to.
  layered->base.pMethods = nullptr;
  const int rc = system_->xOpen(system_, name, layered->real(), flags, outFlags);
  if (layered->real()->pMethods) layered->base.pMethods = &kMethods;
  return rc;
}

}  // namespace

FailingDisk::FailingDisk() {
  if (installed_) throw std::logic_error("one failing disk at a time");
  // Connections of an earlier disk may still open their log files through
  // the layer, so it stays whole after it is no longer the default.
  if (!system_) system_ = sqlite3_vfs_find(nullptr);
  installed_ = true;
  // The copy takes over the system's functions for deleting files, telling the time and the like;
  // only the name, the file size and xOpen are replaced below.
  layer_ = *system_;
  layer_.zName = "failing-disk";
  // SQLite allocates this many bytes per file, which must hold File and the system's file behind
  // it.
  layer_.szOsFile = static_cast<int>(sizeof(File)) + system_->szOsFile;
  layer_.xOpen = openFile;
  failure_ = SQLITE_OK;
  refused_ = 0;
  sqlite3_vfs_register(&layer_, 1);
}

FailingDisk::~FailingDisk() {
  sqlite3_vfs_unregister(&layer_);
  // Registering it again with 1 makes the system's VFS the default once more.
  sqlite3_vfs_register(system_, 1);
  installed_ = false;
  // Connections still open on the layer can write again from here on.
  failure_ = SQLITE_OK;
}

// Takes effect with the next write, also on files already open; SQLITE_OK lets writes through
// again.
void FailingDisk::failWrites(int code) {
  failure_ = code;
}

int FailingDisk::refused() const {
  return refused_;
}

}  // namespace boards_test
