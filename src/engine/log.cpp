// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::log {

namespace {

// The whole line is formatted first and written in one call, so lines from
// the picture workers never interleave with the event thread's.
void write(Level level, const char* format, va_list args) {
  if (!shown(level)) return;
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return;
  std::string line(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, args);
  line.back() = '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::optional<Level> parseLevel(std::string_view name) {
  if (name == "off") return Level::Off;
  if (name == "error") return Level::Error;
  if (name == "warning") return Level::Warning;
  if (name == "info") return Level::Info;
  if (name == "debug") return Level::Debug;
  return std::nullopt;
}

// Read at every message rather than kept: a message is rare enough, and a
// test or a tool that sets BRIND_LOG sees it at once.
Level threshold() {
  const char* value = std::getenv("BRIND_LOG");
  return value ? parseLevel(value).value_or(Level::Info) : Level::Info;
}

bool shown(Level level) {
  return level != Level::Off && level <= threshold();
}

#define BRIND_LOG_AT(name, level)      \
  void name(const char* format, ...) { \
    va_list args;                      \
    va_start(args, format);            \
    write(level, format, args);        \
    va_end(args);                      \
  }
BRIND_LOG_AT(error, Level::Error)
BRIND_LOG_AT(warning, Level::Warning)
BRIND_LOG_AT(info, Level::Info)
BRIND_LOG_AT(debug, Level::Debug)
#undef BRIND_LOG_AT

}  // namespace engine::log
