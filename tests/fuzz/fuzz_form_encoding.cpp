// SPDX-License-Identifier: GPL-3.0-or-later
// Form encoding of whatever a field may hold. Input: keys and values separated
// by NUL bytes. The body must carry only unreserved characters, escapes, "="
// and "&", one "=" per field, and decode back to the fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/form_encoding.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the encoder writes upper-case escapes only
}

// Undoes formEscape, or traps on anything it could not have written.
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%') {
      const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                              c == '~';
      if (!unreserved) __builtin_trap();
      out += c;
      continue;
    }
    if (i + 2 >= text.size()) __builtin_trap();
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) __builtin_trap();
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  protocol::FormFields fields;
  size_t start = 0;
  while (start <= input.size()) {
    const size_t keyEnd = std::min(input.find('\0', start), input.size());
    const size_t valueEnd = std::min(input.find('\0', keyEnd + 1), input.size());
    const std::string_view key = input.substr(start, keyEnd - start);
    const std::string_view value =
        keyEnd < input.size() ? input.substr(keyEnd + 1, valueEnd - keyEnd - 1) : "";
    fields.emplace_back(std::string(key), std::string(value));
    start = valueEnd + 1;
  }

  const std::string body = protocol::formEncode(fields);
  size_t field = 0, pos = 0;
  while (pos <= body.size()) {
    const size_t end = std::min(body.find('&', pos), body.size());
    const std::string_view pair = std::string_view(body).substr(pos, end - pos);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || field >= fields.size()) __builtin_trap();
    if (unescape(pair.substr(0, equals)) != fields[field].first) __builtin_trap();
    if (unescape(pair.substr(equals + 1)) != fields[field].second) __builtin_trap();
    ++field;
    pos = end + 1;
  }
  if (field != fields.size()) __builtin_trap();
  return 0;
}
