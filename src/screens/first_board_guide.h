// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new player's first campaign board points at two words of one category: a
// soft frame around both stones, a hand on the one to tap next and a line
// that says what to do. Tapping the first moves the hand to the second; once
// the player makes any pair the guide goes and is stored as seen, so it never
// comes back. It takes no touch: every stone stays playable.
#include <memory>
#include <optional>
#include <utility>

#include "app/app_context.h"
#include "boards/tile.h"
#include "engine/display.h"

namespace screens {

// Set to 1 once the player made a pair under the guide.
inline constexpr const char* kGuideSeenSetting = "guide_seen";

class FirstBoardGuide {
 public:
  // The two tiles (numbers 1..28) to point at: the first two of one category,
  // in tile order; nothing on a board without such a pair.
  static std::optional<std::pair<int, int>> pickPair(const boards::BoardTiles& tiles);

  // Draws the guide into `layer` ("first-board-guide"), the hand on `pair.first`.
  FirstBoardGuide(app::AppContext& ctx, engine::Group& layer, std::pair<int, int> pair);
  ~FirstBoardGuide();
  FirstBoardGuide(const FirstBoardGuide&) = delete;
  FirstBoardGuide& operator=(const FirstBoardGuide&) = delete;

  // After each tap on the board: the hand goes to the guided stone not
  // selected; a pair made (any stone gone) ends the guide and stores it.
  // Returns false once the guide is done.
  bool follow(const boards::BoardTiles& tiles, int selected);
  // Hidden behind the pause window, with the words.
  void setVisible(bool visible);

 private:
  void pointAt(int tile);

  app::AppContext& ctx_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Image> hand_;
  std::shared_ptr<engine::Group> note_;
  std::pair<int, int> pair_;
  double noteWidth_ = 0;
};

}  // namespace screens
