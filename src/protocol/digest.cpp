// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/digest.h"

#include <nettle/hmac.h>
#include <nettle/md4.h>
#include <nettle/md5.h>

#include <cstdint>

namespace protocol::digest {
namespace {

std::string toHex(const uint8_t* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

const uint8_t* bytesOf(std::string_view s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

std::string md4Hex(std::string_view data) {
  md4_ctx ctx;
  md4_init(&ctx);
  md4_update(&ctx, data.size(), bytesOf(data));
  uint8_t out[MD4_DIGEST_SIZE];
  md4_digest(&ctx, sizeof out, out);
  return toHex(out, sizeof out);
}

std::string md5Hex(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), bytesOf(data));
  uint8_t out[MD5_DIGEST_SIZE];
  md5_digest(&ctx, sizeof out, out);
  return toHex(out, sizeof out);
}

std::string hmacMd5Hex(std::string_view key, std::string_view data) {
  hmac_md5_ctx ctx;
  hmac_md5_set_key(&ctx, key.size(), bytesOf(key));
  hmac_md5_update(&ctx, data.size(), bytesOf(data));
  uint8_t out[MD5_DIGEST_SIZE];
  hmac_md5_digest(&ctx, sizeof out, out);
  return toHex(out, sizeof out);
}

}  // namespace protocol::digest
