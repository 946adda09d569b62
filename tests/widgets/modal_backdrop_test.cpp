// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/modal_backdrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using widgets::Swallow;

// A tap on a button that lies beneath a backdrop: what gets through to it.
TEST(ModalBackdrop, ABackdropTakesTouchesAndOnlyWhenAskedTaps) {
  const struct {
    Swallow what;
    std::vector<std::string> reachesTheButton;
  } cases[] = {
      {Swallow::Touches, {"tap"}},
      {Swallow::TouchesAndTaps, {}},
  };
  for (const auto& c : cases) {
    engine::Engine engine;
    std::vector<std::string> log;
    auto button = engine::newRect(&engine.stage(), 100, 100, 50, 50);
    button->addTouchListener([&](engine::TouchEvent&) { return log.push_back("touch"), true; });
    button->addTapListener([&](engine::TapEvent&) { return log.push_back("tap"), true; });
    auto backdrop = engine::newRect(&engine.stage(), 100, 100, 200, 200);
    widgets::swallowTouches(*backdrop, c.what);
    engine.addRuntimeTouchListener([&](engine::TouchEvent&) { return log.push_back("app"), true; });

    engine.injectTap(100, 100);
    engine.runFrame();
    EXPECT_EQ(log, c.reachesTheButton) << static_cast<int>(c.what);
  }
}

TEST(ModalBackdrop, AnInvisibleShieldStillTakesTheTouch) {
  engine::Engine engine;
  bool below = false;
  auto button = engine::newRect(&engine.stage(), 0, 0, 50, 50);
  button->addTouchListener([&](engine::TouchEvent&) { return below = true; });
  auto shield = widgets::addTouchShield(&engine.stage(), 50, 50);
  EXPECT_FALSE(shield->isVisible);
  engine.injectTouch(engine::TouchEvent::Phase::Began, 0, 0);
  engine.runFrame();
  EXPECT_FALSE(below);
}

}  // namespace
