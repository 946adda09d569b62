// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds display objects that were made without the game's own constructors:
// a group, rectangle, circle or picture without its press lock, or a text that
// is not a tinkerloom::Text (a text's shadow is the one plain text allowed).
// Sprites, lines and clipping containers carry no operations and are only
// looked into.
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "tinkerloom/display_extensions.h"

namespace tinkerloom_test {

namespace detail {

inline void collectShadows(const engine::Group& group,
                           std::set<const engine::DisplayObject*>& out) {
  for (const auto& child : group.children()) {
    if (const auto* text = dynamic_cast<const tinkerloom::Text*>(child.get()); text && text->shadow)
      out.insert(text->shadow.get());
    if (const auto* inner = dynamic_cast<const engine::Group*>(child.get()))
      collectShadows(*inner, out);
  }
}

inline bool isExtended(const engine::DisplayObject& object,
                       const std::set<const engine::DisplayObject*>& shadows) {
  switch (object.kind()) {
    case engine::Kind::Text:
      return dynamic_cast<const tinkerloom::Text*>(&object) != nullptr || shadows.contains(&object);
    case engine::Kind::Sprite:
    case engine::Kind::Line:
    case engine::Kind::Container:
      return true;
    default:
      return tinkerloom::lockFlag(object).has_value();
  }
}

inline void collectPlain(const engine::Group& group,
                         const std::set<const engine::DisplayObject*>& shadows,
                         const std::string& path, std::vector<std::string>& out) {
  for (const auto& child : group.children()) {
    const std::string name =
        path + "/" + (child->name.empty() ? engine::kindName(child->kind()) : child->name);
    if (!isExtended(*child, shadows)) out.push_back(name);
    if (const auto* inner = dynamic_cast<const engine::Group*>(child.get()))
      collectPlain(*inner, shadows, name, out);
  }
}

}  // namespace detail

// The paths ("stage/main/logo/imageRect") of every object below `root` (the
// stage, say, which is the engine's own) that lacks the game's operations.
inline std::vector<std::string> objectsWithoutExtensions(const engine::Group& root) {
  std::set<const engine::DisplayObject*> shadows;
  detail::collectShadows(root, shadows);
  std::vector<std::string> plain;
  detail::collectPlain(root, shadows, root.name.empty() ? "root" : root.name, plain);
  return plain;
}

}  // namespace tinkerloom_test
