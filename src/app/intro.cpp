// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/intro.h"

#include <string>
#include <string_view>

#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

constexpr const char* kLogo = "images/korvanti.png";
constexpr double kLogoWidth = 568, kLogoHeight = 320;
constexpr double kLogoRight = 20, kLogoUp = 30;  // from the centre of the content area
constexpr double kLogoFadeMs = 1200;

engine::TweenOptions over(double timeMs) {
  engine::TweenOptions options;
  options.time = timeMs;
  return options;
}

// One copy of the logo under a mask that lets a stripe through; the mask
// starts off to one side and sweeps across to the other.
struct Sweep {
  const char* mask;
  double scale;
  double maskFrom, maskTo;
  double timeMs;
};
constexpr Sweep kSweeps[3] = {
    {"images/logo_mask2.png", 1.2, -510, 550, 1300},
    {"images/logo_mask3.png", 0.9, -510, 550, 2600},
    {"images/logo_mask4.png", 1.0, 510, -550, 2300},
};

// Keys that belong to the window or only hold a chord, not a player's "go on".
bool isWindowsKey(const engine::KeyEvent& key) {
  const std::string& name = key.name;
  auto endsWith = [&name](std::string_view end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return key.alt || name == "f11" || name == "f1" || endsWith("ctrl") || endsWith("shift") ||
         endsWith("alt") || endsWith("gui") || name == engine::kWheelUpKey ||
         name == engine::kWheelDownKey;
}

}  // namespace

Intro::Intro(AppContext& ctx, std::shared_ptr<engine::Group> logoGroup,
             std::function<void()> onFinished)
    : ctx_(ctx), logoGroup_(std::move(logoGroup)), onFinished_(std::move(onFinished)) {}

Intro::~Intro() {
  engine::Engine& engine = *ctx_.services.engine;
  engine.cancelTimer(sweepTimer_);
  engine.cancelTimer(fadeOutTimer_);
  if (keyListener_) engine.removeKeyListener(keyListener_);
  if (black_) engine.transitions().cancelObject(black_.get());
}

std::shared_ptr<engine::Image> Intro::newLogo(double scale) {
  auto logo = tinkerloom::newImageRect(logoGroup_.get(), kLogo, kLogoWidth, kLogoHeight);
  logo->x = ctx_.layout.center_x + kLogoRight;
  logo->y = ctx_.layout.center_y - kLogoUp;
  tinkerloom::setScale(*logo, scale);
  return logo;
}

void Intro::start(bool skippable) {
  engine::Engine& engine = *ctx_.services.engine;
  skippable_ = skippable;
  // The first frame draws the logo under every mask: decoded side by side
  // while the rest of the start-up runs, instead of one after another in it.
  if (engine.renderer) {
    engine.renderer->decodeAhead(kLogo);
    for (const Sweep& sweep : kSweeps) engine.renderer->decodeAhead(sweep.mask);
  }
  black_ = tinkerloom::newRect(logoGroup_.get(), ctx_.layout.center_x, ctx_.layout.center_y,
                               ctx_.layout.width, ctx_.layout.height);
  tinkerloom::setColor(*black_, 0, 0, 0);
  black_->alpha = 0;
  black_->name = "introBlack";

  logo_ = newLogo(1);
  logo_->alpha = 0;
  logo_->name = "introLogo";
  for (size_t i = 0; i < std::size(kSweeps); ++i) {
    sweeps_[i] = newLogo(kSweeps[i].scale);
    sweeps_[i]->mask = engine::Mask{kSweeps[i].mask, kSweeps[i].maskFrom, 0};
    sweeps_[i]->name = "introSweep" + std::to_string(i + 2);
  }

  engine.to(logo_, {{"alpha", 1}}, over(kLogoFadeMs));
  engine::TweenOptions toBlack = over(kLengthMs);
  toBlack.onComplete = [this](engine::DisplayObject&) { finish(); };
  engine.to(black_, {{"alpha", 1}}, std::move(toBlack));
  sweepTimer_ =
      engine.performWithDelay(kSweepAtMs, [this](const engine::TimerEvent&) { sweepMasks(); });
  fadeOutTimer_ =
      engine.performWithDelay(kFadeOutAtMs, [this](const engine::TimerEvent&) { fadeOutLogo(); });
  if (skippable_) listenForSkipping();
}

void Intro::listenForSkipping() {
  engine::Engine& engine = *ctx_.services.engine;
  // The black veil covers the screen: the end of a touch on it skips. The
  // first scene is built after the touch, so none of it reaches a button.
  black_->isHitTestable = true;
  black_->fields["skippable"] = true;
  black_->addTouchListener([this](engine::TouchEvent& event) {
    if (event.phase == engine::TouchEvent::Phase::Ended) skip();
    return true;
  });
  keyListener_ = engine.addKeyListener([this](const engine::KeyEvent& key) {
    if (!key.down || finished_ || isWindowsKey(key)) return false;
    skip();
    return true;
  });
}

void Intro::skip() {
  if (!skippable_ || finished_) return;
  engine::Engine& engine = *ctx_.services.engine;
  engine.cancelTimer(sweepTimer_);
  engine.cancelTimer(fadeOutTimer_);
  sweepTimer_ = fadeOutTimer_ = {};
  for (const auto& object : logoGroup_->children()) engine.transitions().cancelObject(object.get());
  finish();
}

void Intro::sweepMasks() {
  for (size_t i = 0; i < std::size(kSweeps); ++i) {
    ctx_.services.engine->to(sweeps_[i], {{"maskX", kSweeps[i].maskTo}}, over(kSweeps[i].timeMs));
  }
}

void Intro::fadeOutLogo() {
  logoGroup_->toFront(logo_.get());
  ctx_.services.engine->to(logo_, {{"alpha", 0}}, over(kLogoFadeMs));
}

void Intro::finish() {
  finished_ = true;
  if (keyListener_) ctx_.services.engine->removeKeyListener(keyListener_);
  keyListener_ = 0;
  logoGroup_->removeSelf();
  if (onFinished_) onFinished_();
}

}  // namespace app
