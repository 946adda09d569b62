// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window over the main menu: who made the game, the maker's logo,
// web address and a copyright line.
namespace menu {

class MenuScene;

// The information button's action, taken when the finger goes down: the
// window's overlay then receives the rest of that touch.
void showAbout(MenuScene& scene);

// Shown under the maker's logo.
inline constexpr const char* kMakerWebAddress = "www.korvanti.invalid";

}  // namespace menu
