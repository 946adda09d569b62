// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scene change a screen asked for, as the tests' navigator records it.
#include <string>

#include <nlohmann/json.hpp>

namespace brind_test {

struct SceneChange {
  nlohmann::json params;
  std::string scene;
};

}  // namespace brind_test
