// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rotation's fixed values: what each advertising network issued to the
// game, and the sequence used until the configuration server sends another.
//
// The networks' identifiers and keys are configuration, not code: they are
// read from the service settings (config/services.ini, each overridable by its
// environment variable) under "<network>_id_android", "<network>_id_ios",
// "<network>_key_android" and "<network>_key_ios". A value that is not set is
// empty.
#include <map>
#include <string>
#include <vector>

#include "protocol/service_config.h"

namespace online {

struct NetworkConnection {
  std::string id_android, id_ios, key_android, key_ios;
};

// Per network identifier ("appodeal", "chartboost", "adbuddiz", "fuse").
using Connections = std::map<std::string, NetworkConnection, std::less<>>;

namespace marquell_settings {

// The networks whose values the service settings hold.
const std::vector<std::string>& networkNames();

Connections connections(const protocol::ServiceConfig& config);

// The period in seconds first, then the networks in rotation order.
std::vector<std::string> sequence();

}  // namespace marquell_settings
}  // namespace online
