// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every key the game answers to, in one table: which keys give which action,
// and how the help overlay (F1) writes them. Screens never look at key names;
// they receive actions.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace app {

enum class Action {
  Quit,   // from anywhere
  Help,   // the help overlay, from anywhere
  Back,   // closes the topmost window, or steps back
  Pause,  // on a board
  Up,
  Down,
  Left,
  Right,
  Next,      // focus to the next button
  Previous,  // focus to the previous button
  Press,     // presses or taps what has the focus
  Hint,
  Restart,
  PageBack,     // level choice: the page before
  PageForward,  // level choice: the page after
};

struct KeyChord {
  std::string_view name;  // as the engine names keys
  bool ctrl = false, shift = false;
};

struct Binding {
  Action action;
  std::vector<KeyChord> keys;
  std::string_view shownEn, shownRu;  // the keys as the help overlay writes them
  std::string_view en, ru;            // what the action does
};

// The table, in the order the help overlay lists it.
const std::vector<Binding>& keyBindings();

// Keys the game answers to outside the table, listed by the help overlay
// after it: the window's own full-screen keys and a text field's editing.
struct KeyNote {
  std::string_view shownEn, shownRu;
  std::string_view en, ru;
};
const std::vector<KeyNote>& otherKeys();

// The action a pressed key stands for; nothing for a key the game ignores
// (letters typed into a text field among them). Alt chords are the window's.
std::optional<Action> actionFor(const engine::KeyEvent& key);

}  // namespace app
