// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records window over the main menu, behind the leaderboard button: the
// player's own best results, one line a record, drawn like the About window.
// The window's picture ruled into four bands; each holds one kind of game:
// relax, zen, the duels and the campaign.
#include <array>
#include <string>
#include <vector>

namespace menu {

class MenuScene;

// One line of the window: what the record is and its value as shown ("—"
// while a game of that kind has set none).
struct RecordLine {
  std::string label;
  std::string value;
};

using RecordSections = std::array<std::vector<RecordLine>, 4>;

// What the settings store holds now, by band: relax (best score, most boards),
// zen (best score, longest game), the two duels (games and draws), the
// campaign (levels cleared, then the best time and fewest wrong pairs of the
// five highest cleared levels).
RecordSections recordSections(const MenuScene& scene);

// True once any game has left a record.
bool hasRecords(const MenuScene& scene);

// The leaderboard button's action: opens the window into guiLayer.
void showRecords(MenuScene& scene);

}  // namespace menu
