// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform the game runs on, and the two device identities derived from
// the platform's identifiers: `device_id` (enters the integrity hash and error
// reports) and `device_id_network` (identifies the device to the gateway).
#include <string>
#include <string_view>

#include "protocol/service_config.h"

namespace app {

enum class Platform { iOS, Android, Win, Mac, Linux, Other };

// "iOS", "Android", "Win", "Mac", "Linux" as the engine reports them; anything else is Other.
Platform platformFromName(std::string_view name);
// Linux, Windows and Mac: a window with a mouse and a keyboard.
bool isDesktop(Platform platform);

// The identifiers as the platform gives them; an empty one is not given.
struct DeviceIdentifiers {
  std::string deviceId;
  std::string advertisingId;  // iOS only
  std::string vendorId;       // iOS only
};

struct DeviceIdentities {
  std::string deviceId;
  std::string deviceIdNetwork;
};

// One identity under one key: the desktop identifier as it is on Win and Mac,
// otherwise the lowercase hex HMAC-MD5 of the identifier the platform prefers.
std::string deriveDeviceIdentity(Platform platform, const DeviceIdentifiers& ids,
                                 std::string_view key);

DeviceIdentities deriveDeviceIdentities(Platform platform, const DeviceIdentifiers& ids,
                                        const protocol::ServiceKeys& keys);

}  // namespace app
