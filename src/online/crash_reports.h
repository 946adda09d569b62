// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The crash-report service, started on Android beside the analytics: it
// records an error with a message, a code and stack frames.
//
// Desktops have no such service, so this is a stand-in that keeps what it was
// given for the launch and prints one line per error to the console; nothing
// leaves the machine.
#include <string>
#include <vector>

namespace online {

struct CrashFrame {
  std::string className, method, file;
  int line = 0;
};

struct CrashRecord {
  std::string message;
  int code = 0;
  std::vector<CrashFrame> frames;
};

class CrashReports {
 public:
  void recordError(std::string message, int code, std::vector<CrashFrame> frames);
  const std::vector<CrashRecord>& recorded() const { return recorded_; }

 private:
  std::vector<CrashRecord> recorded_;
};

}  // namespace online
