// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_router.h"

#include <algorithm>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/help_overlay.h"

namespace app {

void pressObject(engine::Engine& engine, const engine::DisplayObject& object) {
  const engine::Bounds box = object.contentBounds();
  engine.tapNow((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2, kKeyboardTouchId);
}

KeyRouter::KeyRouter(AppContext& ctx) : ctx_(ctx) {
  keyListener_ = ctx_.services.engine->addKeyListener(
      [this](const engine::KeyEvent& key) { return dispatch(key); });
  pointerListener_ =
      ctx_.services.engine->addPointerMoveListener([this](double, double) { pointerMoved(); });
}

KeyRouter::~KeyRouter() {
  ctx_.services.engine->removeKeyListener(keyListener_);
  ctx_.services.engine->removePointerMoveListener(pointerListener_);
}

void KeyRouter::add(const engine::DisplayObject& owner, Handler handler) {
  // Windows that closed since the last key go now, rings and all.
  std::erase_if(entries_, [](const Entry& e) {
    auto gone = e.owner.lock();
    return !gone || gone->isRemoved();
  });
  entries_.push_back({owner.weak_from_this(), std::make_shared<Handler>(std::move(handler))});
}

void KeyRouter::closeOnEscape(const engine::DisplayObject& closer) {
  std::weak_ptr<const engine::DisplayObject> weak = closer.weak_from_this();
  engine::Engine* engine = ctx_.services.engine;
  add(closer, [weak, engine](Action action) {
    auto target = weak.lock();
    if (!target || action != Action::Back) return false;
    pressObject(*engine, *target);
    return true;
  });
}

void KeyRouter::addRing(const std::shared_ptr<FocusRing>& ring) {
  std::erase_if(rings_, [](const auto& weak) { return weak.expired(); });
  rings_.push_back(ring);
}

namespace {

// The groups from the stage down to `object`, the object last.
std::vector<const engine::DisplayObject*> chainOf(const engine::DisplayObject& object) {
  std::vector<const engine::DisplayObject*> chain;
  for (const engine::DisplayObject* at = &object; at; at = at->parent()) chain.push_back(at);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

size_t indexIn(const engine::Group& parent, const engine::DisplayObject* child) {
  const auto& children = parent.children();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == child) return i;
  }
  return children.size();
}

// Whether `a` is drawn after (above) `b`; what lies inside a group is drawn
// after the group itself.
bool drawnAfter(const engine::DisplayObject& a, const engine::DisplayObject& b) {
  const auto chainA = chainOf(a), chainB = chainOf(b);
  size_t i = 0;
  while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i]) ++i;
  if (i == chainA.size() || i == chainB.size()) return chainA.size() > chainB.size();
  const engine::Group& parent = *chainA[i]->parent();  // the nearest common group
  return indexIn(parent, chainA[i]) > indexIn(parent, chainB[i]);
}

}  // namespace

KeyRouter::Handler* KeyRouter::topmost() {
  std::erase_if(entries_, [](const Entry& e) {
    auto owner = e.owner.lock();
    return !owner || owner->isRemoved();
  });
  Handler* best = nullptr;
  std::shared_ptr<const engine::DisplayObject> bestOwner;
  for (const auto& entry : entries_) {
    auto owner = entry.owner.lock();
    if (!owner || !engine::isOnStage(*owner, ctx_.services.engine->stage())) continue;
    // Of two handlers of one object the newer wins.
    if (!bestOwner || owner == bestOwner || drawnAfter(*owner, *bestOwner)) {
      best = entry.handler.get();
      bestOwner = owner;
    }
  }
  return best;
}

bool KeyRouter::dispatch(const engine::KeyEvent& key) {
  if (!key.down) return false;
  const auto action = actionFor(key);
  if (!action) return false;
  if (*action == Action::Quit) {
    ctx_.services.engine->quit(0);
    return true;
  }
  if (*action == Action::Help) {
    // The screen below hears of it first: a timed board pauses, so that no
    // one reads the keys with the clock running.
    if (!helpShown()) ask(Action::Help);
    toggleHelp();
    return true;
  }
  const bool moves = *action != Action::Back && *action != Action::Pause;
  const bool taken = ask(*action);
  if (taken && moves) ringsShown_ = true;
  return taken;
}

bool KeyRouter::ask(Action action) {
  Handler* handler = topmost();
  if (!handler) return false;
  // The handler may add or drop handlers; it is kept alive by its entry's
  // copy below while it runs.
  auto keep = std::find_if(entries_.begin(), entries_.end(), [handler](const Entry& e) {
                return e.handler.get() == handler;
              })->handler;
  return (*keep)(action);
}

bool KeyRouter::helpShown() const {
  auto help = help_.lock();
  return help && engine::isOnStage(*help, ctx_.services.engine->stage());
}

void KeyRouter::toggleHelp() {
  if (auto help = help_.lock(); help && engine::isOnStage(*help, ctx_.services.engine->stage())) {
    help->removeSelf();
    return;
  }
  auto help = showHelpOverlay(ctx_);
  help_ = help;
  add(*help, [weak = std::weak_ptr<engine::Group>(help)](Action action) {
    if (action == Action::Back) {
      if (auto shown = weak.lock()) shown->removeSelf();
    }
    return true;  // nothing below the overlay acts while it is shown
  });
}

void KeyRouter::pointerMoved() {
  if (!ringsShown_) return;
  ringsShown_ = false;
  for (const auto& weak : rings_) {
    if (auto ring = weak.lock()) ring->hide();
  }
}

}  // namespace app
