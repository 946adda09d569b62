// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's focus: a ring drawn around one of a screen's buttons (or
// stones) that the arrows move to the nearest one in their direction and Tab
// along the list; Enter presses what it surrounds with a tap at its centre,
// so every button reacts exactly as to a finger. The ring appears at the
// first key press (that press only shows it, except Enter on a window with a
// default button, which presses that) and hides when the mouse moves or its
// target goes.
#include <functional>
#include <memory>
#include <vector>

#include "app/key_bindings.h"
#include "engine/display.h"

namespace app {

struct AppContext;

class FocusRing : public std::enable_shared_from_this<FocusRing> {
 public:
  // What can have the focus now, in Tab order; asked at every action, so a
  // screen that changes its buttons needs no bookkeeping.
  using Targets = std::function<std::vector<engine::ObjectPtr>()>;

  // The ring is drawn on top of `layer`; it joins ctx.services.keys (when there is one)
  // so that the mouse hides it.
  static std::shared_ptr<FocusRing> create(AppContext& ctx, engine::Group& layer, Targets targets);
  ~FocusRing();
  FocusRing(const FocusRing&) = delete;
  FocusRing& operator=(const FocusRing&) = delete;

  // Up, Down, Left, Right, Next, Previous and Press; false for any other
  // action, and for a move with nothing in its direction (the ring stays).
  bool handle(Action action);

  // The focused target, or null when there is none (yet).
  engine::DisplayObject* focused() const { return focused_.lock().get(); }
  void focus(const engine::ObjectPtr& target);
  bool isShown() const { return shown_; }
  void hide();
  // What Enter presses while the ring is not shown; without one, a lone
  // target is the default.
  void setDefault(std::weak_ptr<engine::DisplayObject> target) { default_ = std::move(target); }
  const engine::DisplayObject& ring() const { return *ring_; }

 private:
  FocusRing(AppContext& ctx, engine::Group& layer, Targets targets);
  bool move(Action direction, const std::vector<engine::ObjectPtr>& targets);
  void step(int by, const std::vector<engine::ObjectPtr>& targets);
  engine::ObjectPtr defaultIn(const std::vector<engine::ObjectPtr>& targets) const;
  engine::ObjectPtr successorOf(const engine::DisplayObject& gone, Action action,
                                const std::vector<engine::ObjectPtr>& targets) const;
  void place();
  void follow(bool on);

  AppContext& ctx_;
  Targets targets_;
  std::shared_ptr<engine::Group> ring_;
  std::vector<std::shared_ptr<engine::RoundedRect>> bands_;  // the dark edge, the bright band
  std::weak_ptr<engine::DisplayObject> focused_, default_;
  bool shown_ = false;
  int frameListener_ = 0;  // 0 while the ring is hidden
};

// A window joins the keys: the arrows and Tab move a focus ring (drawn on top
// of `ringLayer`) over `buttons`, Enter presses the focused one (before the
// arrows chose one, `defaultButton`, or the only button), and each of
// `backActions` presses `back` when it is still there. Nothing below the
// window is asked while `owner` is on the stage.
void joinWindowKeys(AppContext& ctx, const engine::DisplayObject& owner, engine::Group& ringLayer,
                    FocusRing::Targets buttons, std::weak_ptr<engine::DisplayObject> back,
                    std::vector<Action> backActions = {Action::Back},
                    std::weak_ptr<engine::DisplayObject> defaultButton = {});

// The target that lies nearest from `from` in `direction` (Up, Down, Left or
// Right), or -1: ahead counts once, sideways three times, so a grid moves
// along its rows and columns.
int nearestInDirection(const engine::Bounds& from, Action direction,
                       const std::vector<engine::Bounds>& targets);

// Every visible object below `group` that takes touches, in drawing order,
// leaving out the ones `skip` names (a window's full-screen overlay).
std::vector<engine::ObjectPtr> touchTargetsIn(
    const engine::Group& group, const std::function<bool(const engine::DisplayObject&)>& skip = {});

}  // namespace app
