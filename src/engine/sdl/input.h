// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL's events as the engine's: the left mouse button and the first finger
// down as touches in content units (a finger's own mouse event is dropped), pointer moves, wheel
// notches as keys, keys by name, typed text. The window's own events (resizes, uncovering, F11 or
// Alt+Enter for the full screen) go to its hooks, and being minimised, hidden or losing focus
// suspends the engine until the window is back.
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace engine {

struct WindowHooks {
  std::function<void(const SDL_WindowEvent&)> windowEvent;  // every one, first
  std::function<void()> resized;
  std::function<void()> uncovered;
  std::function<void()> toggleFullscreen;
};

class InputTranslator {
 public:
  InputTranslator(Engine& engine, WindowHooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

  // Hands pending events to the engine; false once the window was asked to
  // close.
  bool pump();

 private:
  void handleEvent(const SDL_Event& event, bool& keepRunning);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleKey(const SDL_KeyboardEvent& event);
  void wheel(const SDL_MouseWheelEvent& event);
  void touch(TouchEvent::Phase phase, double px, double py);
  void mouseTouch(TouchEvent::Phase phase, const SDL_MouseButtonEvent& event);
  void finger(const SDL_TouchFingerEvent& event);
  void updateSuspension();

  Engine& engine_;
  WindowHooks hooks_;
  bool minimized_ = false, focused_ = true, suspendedByUs_ = false;
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;  // the finger that is the touch
};

}  // namespace engine
