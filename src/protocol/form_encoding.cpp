// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/form_encoding.h"

namespace protocol {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string formEscape(std::string_view text) {
  // Capital hexadecimal digits, as the servers have always been sent.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const unsigned char c : text) {
    if (isUnreserved(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kDigits[c >> 4];
      escaped += kDigits[c & 0xF];
    }
  }
  return escaped;
}

std::string formEncode(const FormFields& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += formEscape(key);
    body += '=';
    body += formEscape(value);
  }
  return body;
}

}  // namespace protocol
