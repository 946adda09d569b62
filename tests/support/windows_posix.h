// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few POSIX calls the suites make, for the suites built for Windows:
// setenv and unsetenv through _putenv_s, in the process's own environment;
// geteuid answers 0, as for root, because on Windows a folder's read-only
// flag keeps no file out of it, just as permissions keep none out for root
// (the cases that need an ordinary user's permissions skip). The Windows
// test build includes this header in every suite's file.
#ifdef _WIN32
#include <stdlib.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
  return _putenv_s(name, "");
}

inline unsigned geteuid() {
  return 0;
}
#endif
