// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "app/app_context.h"
#include "app/key_router.h"
#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

// Two tones, so that the ring shows on every background: a bright band on a
// dark one twice its width (on amber or parchment the dark edges carry it, on
// the dark bar and the night backgrounds the bright band).
constexpr double kRingMargin = 7, kRingCorner = 14;
constexpr double kBrightStroke = 5, kDarkStroke = 11;
constexpr double kSidewaysWeight = 3;
const engine::Color kRingColour{1, 0.86, 0.2, 1};
const engine::Color kRingEdgeColour{0.08, 0.05, 0.02, 0.9};

std::pair<double, double> centreOf(const engine::Bounds& box) {
  return {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
}

// Walks the tree depth first. A hidden or skipped object takes its whole subtree with it, and a
// group that listens to touches itself is listed as one target without looking inside. A fully
// transparent object still counts if it is hit-testable.
void collect(const engine::Group& group,
             const std::function<bool(const engine::DisplayObject&)>& skip,
             std::vector<engine::ObjectPtr>& out) {
  for (const auto& child : group.children()) {
    if (!child->isVisible || (child->alpha <= 0 && !child->isHitTestable)) continue;
    if (skip && skip(*child)) continue;
    if (child->hasTouchListener()) {
      out.push_back(child);
    } else if (const auto* inner = dynamic_cast<const engine::Group*>(child.get())) {
      collect(*inner, skip, out);
    }
  }
}

}  // namespace

// Compares box centres, with y growing downwards. Going Right from (0, 0), a target at (100, 0)
// scores 100 and one at (60, 40) scores 60 + 3 × 40 = 180, so the first wins although the second
// is closer in a straight line.
int nearestInDirection(const engine::Bounds& from, Action direction,
                       const std::vector<engine::Bounds>& targets) {
  const auto [fx, fy] = centreOf(from);
  double dx = 0, dy = 0;
  switch (direction) {
    case Action::Up:
      dy = -1;
      break;
    case Action::Down:
      dy = 1;
      break;
    case Action::Left:
      dx = -1;
      break;
    case Action::Right:
      dx = 1;
      break;
    default:
      return -1;
  }
  int best = -1;
  double bestScore = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto [tx, ty] = centreOf(targets[i]);
    const double ahead = (tx - fx) * dx + (ty - fy) * dy;
    const double sideways = std::abs((tx - fx) * dy) + std::abs((ty - fy) * dx);
    // Anything level with the start or behind it is out, and that includes the start's own box.
    if (ahead < 1) continue;
    const double score = ahead + kSidewaysWeight * sideways;
    // Strictly less, so of two equal scores the earlier target in the list stays.
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void joinWindowKeys(AppContext& ctx, const engine::DisplayObject& owner, engine::Group& ringLayer,
                    FocusRing::Targets buttons, std::weak_ptr<engine::DisplayObject> back,
                    std::vector<Action> backActions,
                    std::weak_ptr<engine::DisplayObject> defaultButton) {
  if (!ctx.services.keys) return;
  auto ring = FocusRing::create(ctx, ringLayer, std::move(buttons));
  ring->setDefault(std::move(defaultButton));
  engine::Engine* engine = ctx.services.engine;
  ctx.services.keys->add(owner, [ring, back, backActions, engine](Action action) {
    if (std::find(backActions.begin(), backActions.end(), action) != backActions.end()) {
      auto target = back.lock();
      if (!target || !engine::isOnStage(*target, engine->stage())) return false;
      pressObject(*engine, *target);
      return true;
    }
    return ring->handle(action);
  });
}

std::vector<engine::ObjectPtr> touchTargetsIn(
    const engine::Group& group, const std::function<bool(const engine::DisplayObject&)>& skip) {
  std::vector<engine::ObjectPtr> out;
  collect(group, skip, out);
  return out;
}

std::shared_ptr<FocusRing> FocusRing::create(AppContext& ctx, engine::Group& layer,
                                             Targets targets) {
  std::shared_ptr<FocusRing> ring(new FocusRing(ctx, layer, std::move(targets)));
  if (ctx.services.keys) ctx.services.keys->addRing(ring);
  return ring;
}

// Targets slide (a page turns): a shown ring follows them frame by frame. A
// hidden one asks for no frames, so a still screen lets the loop sleep.
void FocusRing::follow(bool on) {
  if (on == (frameListener_ != 0)) return;
  if (!on) {
    ctx_.services.engine->removeEnterFrameListener(frameListener_);
    frameListener_ = 0;
    return;
  }
  frameListener_ = ctx_.services.engine->addEnterFrameListener([weak = weak_from_this()](double) {
    if (auto self = weak.lock(); self && self->shown_) self->place();
  });
}

FocusRing::FocusRing(AppContext& ctx, engine::Group& layer, Targets targets)
    : ctx_(ctx), targets_(std::move(targets)) {
  ring_ = tinkerloom::newGroup(&layer);
  ring_->name = "focus-ring";
  ring_->isVisible = false;
  for (const auto& [name, colour, width] :
       {std::tuple{"focus-ring-edge", kRingEdgeColour, kDarkStroke},
        std::tuple{"focus-ring-band", kRingColour, kBrightStroke}}) {
    auto band = tinkerloom::newRoundedRect(ring_.get(), 0, 0, 10, 10, kRingCorner);
    band->name = name;
    band->fill = engine::Color{0, 0, 0, 0};
    band->strokeColor = colour;
    band->strokeWidth = width;
    bands_.push_back(band);
  }
}

FocusRing::~FocusRing() {
  // Uses the engine through ctx_ if the ring is still shown, so the context and its engine must
  // outlive it.
  follow(false);
  ring_->removeSelf();
}

void FocusRing::hide() {
  shown_ = false;
  ring_->isVisible = false;
  follow(false);
}

void FocusRing::focus(const engine::ObjectPtr& target) {
  focused_ = target;
  // A hidden ring only remembers the target; the next key press shows it there if the target is
  // still listed.
  if (shown_) place();
}

bool FocusRing::handle(Action action) {
  const bool known = action == Action::Up || action == Action::Down || action == Action::Left ||
                     action == Action::Right || action == Action::Next ||
                     action == Action::Previous || action == Action::Press;
  if (!known) return false;
  const auto targets = targets_();
  if (targets.empty()) return false;
  // Enter before the arrows chose anything presses the window's default
  // button (its only one, or the one it names), as a player expects.
  if (action == Action::Press && !shown_) {
    if (auto preferred = defaultIn(targets)) {
      pressObject(*ctx_.services.engine, *preferred);
      return true;
    }
  }
  auto current = focused_.lock();
  const bool listed =
      current && std::find(targets.begin(), targets.end(), current) != targets.end();
  if (!listed) focused_ = current ? successorOf(*current, action, targets) : targets.front();
  if (!shown_ || !listed) {
    shown_ = true;
    follow(true);
    ring_->isVisible = true;
    // The ring comes last in its layer, above what it surrounds.
    if (auto* parent = ring_->parent()) parent->insert(ring_);
    place();
    return true;
  }
  switch (action) {
    case Action::Next:
      step(1, targets);
      return true;
    case Action::Previous:
      step(-1, targets);
      return true;
    case Action::Press:
      pressObject(*ctx_.services.engine, *current);
      return true;
    default:
      return move(action, targets);
  }
}

engine::ObjectPtr FocusRing::defaultIn(const std::vector<engine::ObjectPtr>& targets) const {
  if (auto preferred = default_.lock();
      preferred && std::find(targets.begin(), targets.end(), preferred) != targets.end()) {
    return preferred;
  }
  return targets.size() == 1 ? targets.front() : nullptr;
}

// The focused target went (a stone broke): the ring comes back on the target
// nearest to where it was, ahead of it for an arrow.
engine::ObjectPtr FocusRing::successorOf(const engine::DisplayObject& gone, Action action,
                                         const std::vector<engine::ObjectPtr>& targets) const {
  std::vector<engine::Bounds> boxes;
  for (const auto& target : targets) boxes.push_back(target->contentBounds());
  const engine::Bounds from = gone.contentBounds();
  if (const int ahead = nearestInDirection(from, action, boxes); ahead >= 0) {
    return targets[static_cast<size_t>(ahead)];
  }
  const double fx = (from.xMin + from.xMax) / 2, fy = (from.yMin + from.yMax) / 2;
  size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const double distance = std::hypot((boxes[i].xMin + boxes[i].xMax) / 2 - fx,
                                       (boxes[i].yMin + boxes[i].yMax) / 2 - fy);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return targets[best];
}

bool FocusRing::move(Action direction, const std::vector<engine::ObjectPtr>& targets) {
  auto current = focused_.lock();
  std::vector<engine::Bounds> boxes;
  // The focused target itself lies nowhere ahead, so it is never the answer.
  for (const auto& target : targets) boxes.push_back(target->contentBounds());
  // The boxes are in the same order as the targets, so the index found is valid for both.
  const int next = nearestInDirection(current->contentBounds(), direction, boxes);
  if (next < 0) return false;
  focus(targets[static_cast<size_t>(next)]);
  return true;
}

void FocusRing::step(int by, const std::vector<engine::ObjectPtr>& targets) {
  const auto at = std::find(targets.begin(), targets.end(), focused_.lock()) - targets.begin();
  const auto count = static_cast<long>(targets.size());
  // Wraps at both ends. The extra count is needed because % keeps the sign: from index 0 of 3, a
  // step of -1 gives (-1 + 3) % 3 = 2. The list must not be empty, which handle() has checked.
  focus(targets[static_cast<size_t>(((at + by) % count + count) % count)]);
}

void FocusRing::place() {
  auto target = focused_.lock();
  auto* layer = ring_->parent();
  if (!target || !layer) return;
  // The ring goes with what it surrounds: it fades as its target fades, and
  // a target no longer drawn (a stone broken away, a button taken off) takes
  // it away, so no ring is left around an empty place.
  if (!target->isVisible || target->alpha <= 0 ||
      !engine::isOnStage(*target, ctx_.services.engine->stage())) {
    hide();
    return;
  }
  ring_->alpha = std::min(target->alpha, 1.0);
  const engine::Bounds box = target->contentBounds();
  const auto [x0, y0] = layer->contentToLocal(box.xMin, box.yMin);
  const auto [x1, y1] = layer->contentToLocal(box.xMax, box.yMax);
  ring_->x = (x0 + x1) / 2;
  ring_->y = (y0 + y1) / 2;
  for (const auto& band : bands_) {
    band->setWidth(std::abs(x1 - x0) + 2 * kRingMargin);
    band->setHeight(std::abs(y1 - y0) + 2 * kRingMargin);
  }
}

}  // namespace app
