#pragma once
// The records window over the main menu, behind the leaderboard button: the
// player's own best results, one line a record, drawn like the About window.
#include <string>
#include <vector>

namespace menu {

class MenuScene;

// One line of the window: what the record is and its value as shown.
struct RecordLine {
  std::string label;
  std::string value;
};

// The lines for what the settings store holds now, in the window's order:
// relax, zen, the campaign (levels cleared, then the best times of the five
// highest cleared levels), the two duels. Empty before the first result.
std::vector<RecordLine> recordLines(const MenuScene& scene);

// The leaderboard button's action: opens the window into guiLayer.
void showRecords(MenuScene& scene);

}  // namespace menu
