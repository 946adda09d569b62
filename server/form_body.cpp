// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/form_body.h"

namespace server {
namespace {

// Gives -1 for a character that is no hex digit, which percentDecode uses to tell an escape from a
// stray "%".
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a "+". It goes straight to the output and is not turned into
      // a space.
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;  // a stray "%" stands for itself
    }
  }
  return out;
}

FormBody::FormBody(std::string_view body) {
  while (!body.empty()) {
    const auto amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    // Names and values are decoded only after the split, so an escaped "%26" or "%3D" stays inside
    // its value. Only the first "=" separates: "x=a=b" stores "a=b" under "x", and a bare "x"
    // stores an empty value.
    fields_.emplace(percentDecode(pair.substr(0, eq)),
                    eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1)));
  }
}

std::optional<std::string> FormBody::field(const std::string& name) const {
  const auto it = fields_.find(name);
  if (it == fields_.end()) return std::nullopt;
  return it->second;
}

}  // namespace server
