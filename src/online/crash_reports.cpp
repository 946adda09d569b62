// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/crash_reports.h"

#include <utility>

#include "engine/log.h"

namespace online {

void CrashReports::recordError(std::string message, int code, std::vector<CrashFrame> frames) {
  engine::log::info("crash report recorded: %s", message.c_str());
  recorded_.push_back({std::move(message), code, std::move(frames)});
}

}  // namespace online
