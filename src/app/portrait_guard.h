// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every screen of the game is laid out sideways. Held upright, a phone would
// show it letterboxed to a strip a quarter of its width tall, the words far
// too small to read; instead a message asks the player to turn the device,
// over whatever screen is current, and the game under it stands still as on a
// lost focus (clock, music, a timed board on its pause screen) until the
// window is wider than tall again.
#include <memory>

#include "engine/display.h"

namespace app {

struct AppContext;

class PortraitGuard {
 public:
  // Watches the engine's window from now on; upright already, the message
  // shows at once.
  explicit PortraitGuard(AppContext& ctx);
  ~PortraitGuard();
  PortraitGuard(const PortraitGuard&) = delete;
  PortraitGuard& operator=(const PortraitGuard&) = delete;

  bool showing() const { return overlay_ != nullptr; }

 private:
  bool upright() const;
  void follow();
  void show();
  void hide();

  AppContext& ctx_;
  std::shared_ptr<engine::Group> overlay_;
  int windowListener_ = 0;
  int suspendListener_ = 0;
  bool suspendedByUs_ = false;
};

}  // namespace app
