// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/marquell_settings.h"

namespace online::marquell_settings {

const std::vector<std::string>& networkNames() {
  static const std::vector<std::string> names{"appodeal", "chartboost", "adbuddiz", "fuse"};
  return names;
}

Connections connections(const protocol::ServiceConfig& config) {
  const auto value = [&config](const std::string& network, const char* field) {
    return config.find(network + "_" + field).value_or("");
  };
  Connections record;
  for (const auto& network : networkNames()) {
    record[network] = {value(network, "id_android"), value(network, "id_ios"),
                       value(network, "key_android"), value(network, "key_ios")};
  }
  return record;
}

std::vector<std::string> sequence() {
  return {"300", "appodeal"};
}

}  // namespace online::marquell_settings
