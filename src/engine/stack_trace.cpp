#include <cxxabi.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define BRIND_HAS_BACKTRACE 1
#endif

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine {

#if defined(BRIND_HAS_BACKTRACE)
namespace {

// "module(_ZN6engine3fooEv+0x1c) [0x...]" -> "module(engine::foo()+0x1c) [0x...]"
std::string demangledFrame(const std::string& frame) {
  size_t open = frame.find('(');
  size_t plus = frame.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return frame;
  std::string mangled = frame.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  if (status != 0 || !name) return frame;
  return frame.substr(0, open + 1) + name.get() + frame.substr(plus);
}

}  // namespace

std::string currentStackTrace() {
  void* addresses[64];
  int count = backtrace(addresses, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, count),
                                                       &std::free);
  if (!symbols) return {};
  // Start below this function (a sanitiser may add a frame above it).
  int first = 1;
  for (int i = 0; i < count && i < 4; ++i) {
    if (std::string_view(symbols.get()[i]).find("currentStackTrace") != std::string_view::npos) {
      first = i + 1;
    }
  }
  std::string trace;
  for (int i = first; i < count; ++i) {
    trace += demangledFrame(symbols.get()[i]);
    trace += '\n';
  }
  return trace;
}
#else
// No stack walker in this C library (the browser build): reports go without
// a trace rather than with a made-up one.
std::string currentStackTrace() {
  return {};
}
#endif

}  // namespace engine
