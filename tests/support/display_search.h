// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding objects in a display tree by the names the screens give them.
#include <string>

#include "engine/display.h"

namespace brind_test {

// The first object named `name` below `root` (not `root` itself), depth first
// in drawing order; nullptr when there is none.
inline engine::DisplayObject* findBelow(const engine::DisplayObject& root,
                                        const std::string& name) {
  const auto* group = dynamic_cast<const engine::Group*>(&root);
  if (!group) return nullptr;
  for (const auto& child : group->children()) {
    if (child->name == name) return child.get();
    if (auto* found = findBelow(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace brind_test
