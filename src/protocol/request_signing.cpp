// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/request_signing.h"

#include "protocol/digest.h"

namespace protocol {

std::string enhashdid(const ServiceKeys& keys, std::string_view deviceIdNetwork,
                      std::string_view text) {
  std::string message = keys.requestSignPrefix;
  message.append(text).append(keys.requestSignInfix).append(text).append(deviceIdNetwork);
  std::string key = keys.requestSignHmacKey;
  key.append(text);
  return digest::hmacMd5Hex(key, message);
}

}  // namespace protocol
