// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full-screen background picture of each background style, and which
// picture (if any) drifts down over it.
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "engine/display.h"

namespace boards {

// The background is as high as the screen and this many times as wide as
// high, so it fills screens up to 16:9 and is cut at the sides on narrower ones.
inline constexpr double kBackgroundAspect = 1.7779947916666667;

// The stored style when its hash verifies, otherwise style 1.
int64_t backgroundStyle(const app::AppContext& ctx);

// "images/bg<style><graphicsX2>.jpg".
std::string backgroundImage(const app::AppContext& ctx, int64_t style);

// The style's picture, centred on the screen, in `bgLayer`.
std::shared_ptr<engine::Image> addBackground(const app::AppContext& ctx, engine::Group& bgLayer,
                                             int64_t style);

// "images/" + the style's decoration text, used as written; "" when the
// style has no decorations (styles 2, 3, 11, 14 and 15).
std::string decorationImage(const app::AppContext& ctx, int64_t style);

}  // namespace boards
