// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What keeps the screen beneath a window, a question or a veil from being
// touched while it is up: an object that takes every touch that reaches it.
#include <memory>
#include <string>

#include "app/app_context.h"
#include "engine/display.h"

namespace widgets {

// A tap is delivered apart from the touch it ends: a backdrop that takes only
// touches still lets a tap through to what lies beneath it.
enum class Swallow { Touches, TouchesAndTaps };

// From now on `object` consumes every touch (and, if asked, every tap) that
// reaches it.
void swallowTouches(engine::DisplayObject& object, Swallow what);

inline constexpr const char* kOverlayPicture = "images/overlay.png";

// kOverlayPicture over the whole screen, named `name`, swallowing `what`.
std::shared_ptr<engine::Image> addOverlay(const app::AppContext& ctx, engine::Group& layer,
                                          const std::string& name = "overlay",
                                          Swallow what = Swallow::TouchesAndTaps);

// After the screen took another width: every overlay below `root` covers the
// whole screen again.
void refitOverlays(const app::AppContext& ctx, engine::Group& root);

// An invisible rectangle at (0, 0) that takes every touch that reaches it.
std::shared_ptr<engine::Rect> addTouchShield(engine::Group* parent, double width, double height);

}  // namespace widgets
