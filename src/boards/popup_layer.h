// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the category pop-up and the loading window share: a framed line of
// text, and a clean-up that acts on everything in a layer at once.
#include <memory>
#include <string>

#include "app/app_context.h"
#include "engine/display.h"
#include "engine/engine.h"

namespace boards {

inline constexpr double kMessageFrameWidth = 506;
inline constexpr double kMessageFrameHeight = 172;
inline constexpr double kMessageFontSize = 42;
// The dashed border of the pop-up frame is this wide; a text keeps this much
// clear of it on each side, and a longer one is scaled down evenly to fit.
inline constexpr double kMessageTextRoom = 430;
inline constexpr double kMessageTextMargin = 10;
inline constexpr double kMessageFadeInMs = 200;
inline constexpr double kFlyAwayMs = 200;

// A plain tween of `ms` milliseconds.
engine::TweenOptions tweenOver(double ms);

// The layer as a shared pointer, for timers that must not outlive it.
std::shared_ptr<engine::Group> sharedGroup(engine::Group& layer);

// The pop-up frame centred on (x, y), fading in over 200 ms, and `text` in
// black 10 units above its centre, fully visible at once; a text too long for
// the frame's dashed border ("Музыкальные инструменты") is scaled down evenly,
// as a long word is on its stone.
void showMessage(app::AppContext& ctx, engine::Group& layer, const std::string& text, double x,
                 double y);

// Every object now in `layer` fades out over 200 ms while moving to height `y`.
void flyAway(engine::Engine& engine, engine::Group& layer, double y);

void removeChildren(engine::Group& layer);

}  // namespace boards
