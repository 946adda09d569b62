// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signature the gateway checks on every request that changes a player's
// records (`enhashdid`): HMAC-MD5 in hexadecimal text of
//   prefix + text + infix + text + device_id_network
// keyed with the HMAC key followed by the text. The text must be exactly the
// value sent (an id in decimal, a token or a JSON text unchanged).
#include <string>
#include <string_view>

#include "protocol/service_config.h"

namespace protocol {

std::string enhashdid(const ServiceKeys& keys, std::string_view deviceIdNetwork,
                      std::string_view text);

}  // namespace protocol
