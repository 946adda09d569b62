// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How to play: one window that tells a new player the rules in the game's own
// words, with a small picture of a pair being made. Left, making pairs (tap
// two words that share any category, the pop-up names it, a careless pair
// can strand words); right, what each of the five modes counts. The menu
// opens it from its main view, a board from its pause window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/display.h"

namespace boards {

inline constexpr double kRulesWindowWidth = 928, kRulesWindowHeight = 715;
// The close area's centre from the screen's centre (the window picture draws the cross).
inline constexpr double kRulesCloseDx = 407, kRulesCloseUp = 305;

// The window on top of `layer` ("rules-window"), over an overlay that
// swallows every touch; the click sound plays by `soundFlag`. Its close area
// and Escape click, remove it and then run `onClosed`.
std::shared_ptr<engine::Group> showRulesWindow(app::AppContext& ctx, engine::Group& layer,
                                               int64_t soundFlag,
                                               std::function<void()> onClosed = {});

// What the window draws, as the image cache names the files.
std::vector<std::string> rulesWindowPictures(const app::AppContext& ctx);

}  // namespace boards
