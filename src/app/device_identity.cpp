// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/device_identity.h"

#include "protocol/digest.h"

namespace app {
namespace {

// iOS prefers the advertising identifier, then the vendor's, then the device's.
const std::string& preferredIdentifier(Platform platform, const DeviceIdentifiers& ids) {
  if (platform == Platform::iOS) {
    if (!ids.advertisingId.empty()) return ids.advertisingId;
    if (!ids.vendorId.empty()) return ids.vendorId;
  }
  // Also the last resort on iOS, when both other identifiers are empty.
  return ids.deviceId;
}

}  // namespace

Platform platformFromName(std::string_view name) {
  if (name == "iOS") return Platform::iOS;
  if (name == "Android") return Platform::Android;
  if (name == "Win") return Platform::Win;
  if (name == "Mac") return Platform::Mac;
  if (name == "Linux") return Platform::Linux;
  return Platform::Other;
}

bool isDesktop(Platform platform) {
  return platform == Platform::Linux || platform == Platform::Win || platform == Platform::Mac;
}

std::string deriveDeviceIdentity(Platform platform, const DeviceIdentifiers& ids,
                                 std::string_view key) {
  if (platform == Platform::Win || platform == Platform::Mac) return ids.deviceId;
  return protocol::digest::hmacMd5Hex(key, preferredIdentifier(platform, ids));
}

DeviceIdentities deriveDeviceIdentities(Platform platform, const DeviceIdentifiers& ids,
                                        const protocol::ServiceKeys& keys) {
  return {deriveDeviceIdentity(platform, ids, keys.deviceIdKey),
          deriveDeviceIdentity(platform, ids, keys.deviceIdNetworkKey)};
}

}  // namespace app
