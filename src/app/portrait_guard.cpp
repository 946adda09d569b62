// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/portrait_guard.h"

#include <algorithm>

#include "app/app_context.h"
#include "tinkerloom/display_extensions.h"

namespace app {
namespace {

// Text sizes in content units; the content is scaled down hard on an upright
// phone (a 390 pixel wide screen shows about 1660 units), so they are large,
// and shrink to fit a narrower content area (an upright tablet's 1024).
constexpr double kTitleSize = 150, kLineSize = 80, kMostOfTheWidth = 0.9;

void fitWidth(tinkerloom::Text& text, double fontSize, double width) {
  if (text.width() > width) text.setFontSize(fontSize * width / text.width());
}

}  // namespace

PortraitGuard::PortraitGuard(AppContext& ctx) : ctx_(ctx) {
  engine::Engine& engine = *ctx_.services.engine;
  windowListener_ = engine.addWindowSizeListener([this] { follow(); });
  // Whatever resumes the game while the device is still upright (the page
  // shown again, the window focused) leaves it standing under the message.
  suspendListener_ = engine.addSuspendListener([this](bool suspended) {
    if (!suspended && showing()) {
      suspendedByUs_ = true;
      ctx_.services.engine->suspend();
    }
  });
  follow();
}

PortraitGuard::~PortraitGuard() {
  engine::Engine& engine = *ctx_.services.engine;
  engine.removeWindowSizeListener(windowListener_);
  engine.removeSuspendListener(suspendListener_);
  tinkerloom::remove(overlay_.get());
}

bool PortraitGuard::upright() const {
  const auto& content = ctx_.services.engine->content();
  return content.pixelHeight > content.pixelWidth;
}

void PortraitGuard::follow() {
  if (upright()) {
    show();  // again when the size changed, to fit the new content area
  } else {
    hide();
  }
}

void PortraitGuard::show() {
  engine::Engine& engine = *ctx_.services.engine;
  tinkerloom::remove(overlay_.get());
  const auto& content = engine.content();
  overlay_ = tinkerloom::newGroup(&engine.stage());
  overlay_->name = "turn-device";
  auto dim = tinkerloom::newRect(overlay_.get(), content.width / 2, content.height / 2,
                                 content.width, content.height);
  dim->fill = engine::Color{0.06, 0.05, 0.04, 0.94};
  dim->name = "turn-device-dim";
  dim->addTouchListener([](engine::TouchEvent&) { return true; });  // nothing reaches the game

  const double room = content.width * kMostOfTheWidth;
  auto title =
      tinkerloom::newText(overlay_.get(), ctx_.services.text("turn_device"), content.width / 2,
                          content.height * 0.42, ctx_.layout.fonts.neucha, kTitleSize);
  title->name = "turn-device-title";
  tinkerloom::setColor(*title, 255, 212, 0);
  fitWidth(*title, kTitleSize, room);
  // Wrapped rather than shrunk: on a phone a shrunk line would be too small to read.
  auto line = tinkerloom::newText(
      overlay_.get(), ctx_.services.text("turn_device_why"), content.width / 2,
      content.height * 0.68, ctx_.layout.fonts.neucha, kLineSize, room, engine::TextAlign::Center);
  line->name = "turn-device-line";
  tinkerloom::setColor(*line, 240, 236, 220);

  if (!engine.isSuspended()) {
    suspendedByUs_ = true;
    engine.suspend();
  }
}

void PortraitGuard::hide() {
  if (!overlay_) return;
  tinkerloom::remove(overlay_.get());
  overlay_.reset();
  if (suspendedByUs_) {
    suspendedByUs_ = false;
    ctx_.services.engine->resume();
  }
}

}  // namespace app
