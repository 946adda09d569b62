// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
  std::string input;
  std::string md4;
  std::string md5;
};

// Test vectors of RFC 1320 (MD4) and RFC 1321 (MD5).
const DigestCase kCases[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "d9130a8164549fe818874806e1c7014b", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
     "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536", "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Digest, Md4AndMd5MatchTheRfcVectors) {
  for (const auto& c : kCases) {
    EXPECT_EQ(protocol::digest::md4Hex(c.input), c.md4) << c.input;
    EXPECT_EQ(protocol::digest::md5Hex(c.input), c.md5) << c.input;
  }
}

TEST(Digest, HmacMd5MatchesTheRfc2104Vectors) {
  EXPECT_EQ(protocol::digest::hmacMd5Hex(std::string(16, '\x0b'), "Hi There"),
            "9294727a3638bb1c13f48ef8158bfc9d");
  EXPECT_EQ(protocol::digest::hmacMd5Hex("Jefe", "what do ya want for nothing?"),
            "750c783e6ab0b503eaa86e310a5db738");
  EXPECT_EQ(protocol::digest::hmacMd5Hex(std::string(16, '\xaa'), std::string(50, '\xdd')),
            "56be34521d144c88dbb8c733f0e8b3f6");
}

}  // namespace
