// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The maker's logo intro: the logo fades in, three masked copies sweep a
// stripe of light across it, the logo fades out while the screen goes black,
// and at 6200 ms the game moves on. A player who has seen it once may end it
// at once with a key, a click or a tap.
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "engine/display.h"

namespace app {

class Intro {
 public:
  static constexpr double kLengthMs = 6200;
  static constexpr double kSweepAtMs = 2000;
  static constexpr double kFadeOutAtMs = 4000;

  // `logoGroup` is emptied into and removed when the intro ends, just before
  // `onFinished` runs.
  Intro(AppContext& ctx, std::shared_ptr<engine::Group> logoGroup,
        std::function<void()> onFinished);
  ~Intro();
  Intro(const Intro&) = delete;
  Intro& operator=(const Intro&) = delete;

  // Builds the logo and sets up every tween and timer; returns at once.
  // With `skippable`, a key (not a modifier, F11 or an Alt chord: those are the
  // window's) or the end of a touch anywhere ends the intro at once.
  void start(bool skippable = false);
  bool isFinished() const { return finished_; }
  // Ends the intro now, as its last frame would, when it may be skipped.
  void skip();

 private:
  std::shared_ptr<engine::Image> newLogo(double scale);
  void sweepMasks();
  void fadeOutLogo();
  void finish();

  AppContext& ctx_;
  std::shared_ptr<engine::Group> logoGroup_;
  std::function<void()> onFinished_;
  std::shared_ptr<engine::Rect> black_;
  std::shared_ptr<engine::Image> logo_;
  std::shared_ptr<engine::Image> sweeps_[3];
  void listenForSkipping();

  bool finished_ = false;
  bool skippable_ = false;
  engine::TimerHandle sweepTimer_, fadeOutTimer_;
  int keyListener_ = 0;
};

}  // namespace app
