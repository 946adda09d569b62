/*
 * Prints each error's message to standard error, then moves it with its code and frames into the
 * kept list.
 */
#include "online/crash_reports.h"

#include <iostream>
#include <utility>

namespace online {

void CrashReports::recordError(std::string message, int code, std::vector<CrashFrame> frames) {
  std::cerr << "crash report recorded: " << message << '\n';
  recorded_.push_back({std::move(message), code, std::move(frames)});
}

}  // namespace online
