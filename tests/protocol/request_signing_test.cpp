// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/request_signing.h"

#include <gtest/gtest.h>

namespace {

// Fixed signing strings, so the expected hashes below are worked out apart
// from the game (HMAC-MD5 of prefix + text + infix + text + identity, keyed
// with key + text).
protocol::ServiceKeys signingKeys() {
  protocol::ServiceKeys keys;
  keys.requestSignPrefix = "ABCDEFGH";
  keys.requestSignInfix = "1234567";
  keys.requestSignHmacKey = "0123456789abcde";
  return keys;
}

constexpr const char* kNetworkId = "dn42";

TEST(RequestSigning, MatchesTheServersHashOfTextAndDeviceIdentity) {
  EXPECT_EQ(protocol::enhashdid(signingKeys(), kNetworkId, "57fcm:token-1"),
            "bd284d6164dd0e1fded4c89e75ed2e00");
  EXPECT_EQ(protocol::enhashdid(signingKeys(), kNetworkId, ""), "4db1991b094ba4baa9fdd10809f530cc");
}

}  // namespace
