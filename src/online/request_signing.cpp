/*
 * Joins the pieces without separators: with prefix P, infix I, text 7, device id D and key K, the
 * message is P7I7D, keyed K7.
 */
#include "online/request_signing.h"

#include "engine/digest.h"

namespace online {

std::string enhashdid(const app::ServiceKeys& keys, std::string_view deviceIdNetwork,
                      std::string_view text) {
  std::string message = keys.requestSignPrefix;
  message.append(text).append(keys.requestSignInfix).append(text).append(deviceIdNetwork);
  std::string key = keys.requestSignHmacKey;
  key.append(text);
  return engine::digest::hmacMd5Hex(key, message);
}

}  // namespace online
