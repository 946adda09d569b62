// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/device_identity.h"

#include <gtest/gtest.h>

#include "protocol/digest.h"

namespace {

using app::Platform;
using protocol::digest::hmacMd5Hex;

// The keys differ, so swapping them in the derivation would fail the hashed rows.
constexpr const char* kKey = "dddddddddddddddd1";
constexpr const char* kNetworkKey = "nnnnnnnn9";

struct Case {
  const char* label;
  Platform platform;
  app::DeviceIdentifiers ids;
  std::string hashedId;  // the identifier the HMAC is taken of; empty: used raw
  std::string rawId;
};

// Unused identifiers are filled in for some rows, so that picking the wrong one shows; the three
// iOS rows empty them in order of preference.
const Case kCases[] = {
    {"Android", Platform::Android, {"android-id", "ad", "vendor"}, "android-id", ""},
    {"Linux", Platform::Linux, {"machine-id", "", ""}, "machine-id", ""},
    {"other", Platform::Other, {"web-id", "", ""}, "web-id", ""},
    {"iOS with advertising id", Platform::iOS, {"dev", "ad-id", "vendor-id"}, "ad-id", ""},
    {"iOS without advertising id", Platform::iOS, {"dev", "", "vendor-id"}, "vendor-id", ""},
    {"iOS with device id only", Platform::iOS, {"dev", "", ""}, "dev", ""},
    {"Windows", Platform::Win, {"win-guid", "ad", "vendor"}, "", "win-guid"},
    {"macOS", Platform::Mac, {"mac-serial", "", ""}, "", "mac-serial"},
};

TEST(DeviceIdentity, EachPlatformDerivesFromItsPreferredIdentifier) {
  protocol::ServiceKeys keys;
  keys.deviceIdKey = kKey;
  keys.deviceIdNetworkKey = kNetworkKey;
  for (const auto& c : kCases) {
    const auto ids = app::deriveDeviceIdentities(c.platform, c.ids, keys);
    if (c.hashedId.empty()) {
      EXPECT_EQ(ids.deviceId, c.rawId) << c.label;
      EXPECT_EQ(ids.deviceIdNetwork, c.rawId) << c.label;
    } else {
      EXPECT_EQ(ids.deviceId, hmacMd5Hex(kKey, c.hashedId)) << c.label;
      EXPECT_EQ(ids.deviceIdNetwork, hmacMd5Hex(kNetworkKey, c.hashedId)) << c.label;
    }
  }
}

TEST(DeviceIdentity, PlatformNamesAreExact) {
  EXPECT_EQ(app::platformFromName("Android"), Platform::Android);
  // Matching is case-sensitive, and an unmatched name falls back to Other.
  EXPECT_EQ(app::platformFromName("android"), Platform::Other);
  EXPECT_EQ(app::platformFromName(""), Platform::Other);
}

}  // namespace
