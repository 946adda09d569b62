// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/input.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

// "enter", "escape", "back", or SDL's name in lower case without spaces.
std::string keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_AC_BACK:
      return "back";
    default:
      break;
  }
  std::string name;
  for (const char* p = SDL_GetKeyName(key); *p; ++p) {
    if (*p != ' ') name += char(std::tolower(static_cast<unsigned char>(*p)));
  }
  return name;
}

// Window points to the window's pixels: more than one where the screen has
// more pixels than points (a phone's page), the events being in points.
double pixelsPerPoint(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return 1.0;
  int points = 0, pixels = 0, height = 0;
  SDL_GetWindowSize(window, &points, &height);
  SDL_GetWindowSizeInPixels(window, &pixels, &height);
  return points > 0 && pixels > 0 ? double(pixels) / points : 1.0;
}

// Keys that repeat while held: the ones that edit typed text.
bool repeatsWhileHeld(const std::string& name) {
  return name == "backspace" || name == "delete" || name == "left" || name == "right";
}

}  // namespace

bool InputTranslator::pump() {
  bool keepRunning = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event, keepRunning);
  return keepRunning;
}

void InputTranslator::touch(TouchEvent::Phase phase, double px, double py) {
  auto [cx, cy] = engine_.content().windowToContent(px, py);
  engine_.injectTouch(phase, cx, cy);
}

void InputTranslator::mouseTouch(TouchEvent::Phase phase, const SDL_MouseButtonEvent& event) {
  const double scale = pixelsPerPoint(event.windowID);
  touch(phase, event.x * scale, event.y * scale);
}

// The first finger down is the touch; others are ignored until it lifts. The
// position is a fraction of the window.
void InputTranslator::finger(const SDL_TouchFingerEvent& event) {
  const bool isTheFinger = finger_ && *finger_ == event.fingerId;
  TouchEvent::Phase phase;
  if (event.type == SDL_FINGERDOWN) {
    if (finger_) return;
    finger_ = event.fingerId;
    phase = TouchEvent::Phase::Began;
  } else if (!isTheFinger) {
    return;
  } else if (event.type == SDL_FINGERUP) {
    finger_.reset();
    phase = TouchEvent::Phase::Ended;
  } else {
    phase = TouchEvent::Phase::Moved;
  }
  int width = 0, height = 0;
  SDL_Window* window = SDL_GetWindowFromID(event.windowID);
  if (!window) window = SDL_GetMouseFocus();
  if (window) SDL_GetWindowSizeInPixels(window, &width, &height);
  touch(phase, event.x * width, event.y * height);
}

void InputTranslator::updateSuspension() {
  bool away = minimized_ || !focused_;
  if (away && !suspendedByUs_) {
    suspendedByUs_ = true;
    engine_.suspend();
  } else if (!away && suspendedByUs_) {
    suspendedByUs_ = false;
    engine_.resume();
  }
}

void InputTranslator::handleWindowEvent(const SDL_WindowEvent& event) {
  hooks_.windowEvent(event);
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      hooks_.resized();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      hooks_.uncovered();  // the screen lost what was shown
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:  // a page whose tab is in the background
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    default:
      return;
  }
  updateSuspension();
}

void InputTranslator::handleKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const bool down = event.type == SDL_KEYDOWN;
  const bool toggle = key == SDLK_F11 || (key == SDLK_RETURN && (event.keysym.mod & KMOD_ALT));
  if (toggle) {
    if (down && !event.repeat) hooks_.toggleFullscreen();
    return;
  }
  KeyEvent pressed;
  pressed.name = keyName(key);
  if (pressed.name.empty() || (event.repeat && !repeatsWhileHeld(pressed.name))) return;
  pressed.down = down;
  pressed.ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  pressed.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  pressed.alt = (event.keysym.mod & KMOD_ALT) != 0;
  engine_.injectKey(std::move(pressed));
}

void InputTranslator::wheel(const SDL_MouseWheelEvent& event) {
  int notches = event.y;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  const char* name = notches > 0 ? kWheelUpKey : kWheelDownKey;
  for (int i = 0; i < std::abs(notches); ++i) {
    engine_.injectKey(name, true);
    engine_.injectKey(name, false);
  }
}

void InputTranslator::handleEvent(const SDL_Event& event, bool& keepRunning) {
  switch (event.type) {
    case SDL_QUIT:
      keepRunning = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A finger comes as a finger event and again as the mouse: the finger counts.
      if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
      mouseDown_ = true;
      mouseTouch(TouchEvent::Phase::Began, event.button);
      break;
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      const double scale = pixelsPerPoint(event.motion.windowID);
      const double px = event.motion.x * scale, py = event.motion.y * scale;
      auto [cx, cy] = engine_.content().windowToContent(px, py);
      engine_.injectPointerMove(cx, cy);
      if (mouseDown_) touch(TouchEvent::Phase::Moved, px, py);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      finger(event.tfinger);
      break;
    case SDL_MOUSEWHEEL:
      wheel(event.wheel);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_ ||
          event.button.which == SDL_TOUCH_MOUSEID) {
        break;
      }
      mouseDown_ = false;
      mouseTouch(TouchEvent::Phase::Ended, event.button);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      engine_.injectText(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    default:
      break;
  }
}

}  // namespace engine
