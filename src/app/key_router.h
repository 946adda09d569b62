// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys reach the game through one router: it turns each pressed key into an
// action of the binding table and hands it to the topmost screen or window
// that asked for keys. Ctrl+Q quits and F1 shows the help overlay wherever
// the player is.
//
// A screen or window joins with one call, naming the display object it lives
// in: it is asked while that object is on the stage, and the newest one on the
// stage is the topmost. Only the topmost is asked, so a window that blocks
// play blocks the keys of what lies below it too. An action it does not take
// goes on to the engine's other key listeners (a text field's own typing).
//
//   keys.add(*window, handler);          // any actions
//   keys.closeOnEscape(*closeButton);    // Escape presses the close button
#include <functional>
#include <memory>
#include <vector>

#include "app/key_bindings.h"
#include "engine/engine.h"

namespace app {

struct AppContext;
class FocusRing;

// Synthetic touches of the keyboard use this finger, apart from the real ones.
inline constexpr int kKeyboardTouchId = 1000;

// A tap at the centre of `object`, at once and as a finger's would land.
void pressObject(engine::Engine& engine, const engine::DisplayObject& object);

class KeyRouter {
 public:
  using Handler = std::function<bool(Action)>;

  explicit KeyRouter(AppContext& ctx);
  ~KeyRouter();
  KeyRouter(const KeyRouter&) = delete;
  KeyRouter& operator=(const KeyRouter&) = delete;

  // `handler` returns true when it took the action.
  void add(const engine::DisplayObject& owner, Handler handler);
  // Escape (and Android's back) presses `closer` as a tap would, press
  // effect and sound included; the window lives as long as `closer` does.
  void closeOnEscape(const engine::DisplayObject& closer);

  // The focus rings: visible from a key press until the mouse moves.
  void addRing(const std::shared_ptr<FocusRing>& ring);
  bool ringsShown() const { return ringsShown_; }

  // What happens to a pressed key (the engine's listener calls it).
  bool dispatch(const engine::KeyEvent& key);
  bool helpShown() const;

 private:
  struct Entry {
    std::weak_ptr<const engine::DisplayObject> owner;
    std::shared_ptr<Handler> handler;
  };
  Handler* topmost();
  // Hands `action` to the topmost handler; true when it took it.
  bool ask(Action action);
  void toggleHelp();
  void pointerMoved();

  AppContext& ctx_;
  int keyListener_ = 0, pointerListener_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::weak_ptr<FocusRing>> rings_;
  std::weak_ptr<engine::Group> help_;
  bool ringsShown_ = false;
};

}  // namespace app
