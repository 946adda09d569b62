// SPDX-License-Identifier: GPL-3.0-or-later
#include <cxxabi.h>

#ifdef _WIN32
#include <windows.h>
// windows.h first: dbghelp.h needs its types.
#include <dbghelp.h>
#elif __has_include(<execinfo.h>)
#include <execinfo.h>
#define BRIND_HAS_BACKTRACE 1
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine {

#if defined(BRIND_HAS_BACKTRACE) || defined(_WIN32)
namespace {

// "module(_ZN6engine3fooEv+0x1c) [0x...]" -> "module(engine::foo()+0x1c) [0x...]"
std::string demangledFrame(const std::string& frame) {
  size_t open = frame.find('(');
  size_t plus = frame.find('+', open == std::string::npos ? 0 : open);
  // A frame without a symbol name, as in "module(+0x1c)", has the plus right after the bracket and
  // stays as it is.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return frame;
  std::string mangled = frame.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  // Plain C names such as main are not mangled, so they fail here and are kept too.
  if (status != 0 || !name) return frame;
  return frame.substr(0, open + 1) + name.get() + frame.substr(plus);
}

}  // namespace

#ifdef _WIN32

namespace {

std::string hex(uintptr_t value) {
  char text[2 + 2 * sizeof value + 1];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The file name of the module that holds `address` ("brindlewick.exe").
std::string moduleOf(void* address, uintptr_t& base) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return "?";
  base = reinterpret_cast<uintptr_t>(module);
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring_view name(path, length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return std::string(name.begin(), name.end());  // module names are ASCII here
}

}  // namespace

// The frames as glibc writes them, "module(function+0x1c) [0x...]": the
// function's name where the system's symbol reader finds one, else the
// offset into the module, which addr2line resolves against the same build.
std::string currentStackTrace() {
  void* addresses[64];
  const USHORT count = CaptureStackBackTrace(1, 64, addresses, nullptr);
  HANDLE process = GetCurrentProcess();
  const bool symbols = SymInitialize(process, nullptr, TRUE);
  alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + 256];
  std::string trace;
  for (USHORT i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(addresses[i]);
    uintptr_t base = 0;
    std::string frame = moduleOf(addresses[i], base) + "(";
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 255;
    DWORD64 displacement = 0;
    if (symbols && SymFromAddr(process, address, &displacement, symbol)) {
      frame += std::string(symbol->Name) + "+" + hex(displacement);
    } else {
      frame += "+" + hex(address - base);
    }
    frame += ") [" + hex(address) + "]";
    trace += demangledFrame(frame);
    trace += '\n';
  }
  if (symbols) SymCleanup(process);
  return trace;
}

#else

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

#endif
#else
// No stack walker in this C library (the browser build): reports go without
// a trace rather than with a made-up one.
std::string currentStackTrace() {
  return {};
}
#endif

}  // namespace engine
