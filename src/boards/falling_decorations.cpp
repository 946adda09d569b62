// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/falling_decorations.h"

#include <cmath>

#include "boards/backgrounds.h"
#include "tinkerloom/display_extensions.h"

namespace boards {

void fall_listener(engine::Engine& engine, engine::DisplayObject& decoration, double screenHeight) {
  if (decoration.y < screenHeight) {
    startLeg(engine, decoration, screenHeight);
  } else {
    decoration.removeSelf();
  }
}

void startLeg(engine::Engine& engine, engine::DisplayObject& decoration, double screenHeight) {
  engine::Random& random = engine.random();
  const auto time = static_cast<double>(random.between(3000, 5000));
  const auto drop = static_cast<double>(random.between(100, 200));
  const auto drift = static_cast<double>(random.between(20, 120));
  const auto angle = static_cast<double>(random.between(-90, 90));
  // A decoration without the field counts as direction 1 and drifts right.
  const bool left = decoration.fields.value("direction", 1) == 2;
  engine::TweenOptions leg;
  leg.time = time;
  leg.onComplete = [&engine, screenHeight](engine::DisplayObject& done) {
    fall_listener(engine, done, screenHeight);
  };
  // The targets are absolute, worked out from the position at the start of the leg. With a height
  // of 320 and drops of 150, a picture born at -50 ends its legs at 100, 250 and 400, and goes
  // after the third.
  engine.to(decoration.shared_from_this(),
            {{"x", decoration.x + (left ? -drift : drift)},
             {"y", decoration.y + drop},
             {"rotation", angle}},
            std::move(leg));
}

FallingDecorations::FallingDecorations(engine::Engine& engine, engine::Group& layer,
                                       std::string imageFile, double screenWidth,
                                       double screenHeight)
    : engine_(engine),
      layer_(std::static_pointer_cast<engine::Group>(layer.shared_from_this())),
      imageFile_(std::move(imageFile)),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight) {}

FallingDecorations::~FallingDecorations() {
  // The timer's callback captures this object, so it must not fire after the object is gone.
  cancel();
}

void FallingDecorations::start() {
  // A second timer would overwrite the handle of the first, which cancel could then no longer
  // reach.
  if (isRunning()) return;
  timer_ = engine_.performWithDelay(
      kDecorationPeriodMs, [this](const engine::TimerEvent&) { gen_falling(); }, 0);
}

void FallingDecorations::cancel() {
  if (timer_) engine_.cancelTimer(timer_);
  timer_ = {};
}

bool FallingDecorations::isRunning() const {
  return timer_ && engine_.timers().isPending(timer_);
}

std::shared_ptr<engine::Image> FallingDecorations::gen_falling() {
  auto layer = layer_.lock();
  // A removed group can still be allocated while others hold it, so both states are checked.
  if (!layer || layer->isRemoved()) return nullptr;
  engine::Random& random = engine_.random();
  auto decoration =
      tinkerloom::newImageRect(layer.get(), imageFile_, kDecorationSize, kDecorationSize);
  decoration->x = static_cast<double>(random.between(0, static_cast<int64_t>(screenWidth_)));
  decoration->y = -50;
  decoration->alpha = kDecorationAlpha;
  // Whole tenths from 0.5 to 1.0: a draw of 7 shows the 50-unit picture at 35.
  decoration->xScale = decoration->yScale = static_cast<double>(random.between(5, 10)) / 10;
  // Set before startLeg, which reads it on each leg, so a picture keeps its side all the way down.
  decoration->fields["direction"] = random.between(1, 2);
  decoration->rotation = static_cast<double>(random.between(0, 270));
  startLeg(engine_, *decoration, screenHeight_);
  return decoration;
}

std::shared_ptr<engine::Container> newDecorationsLayer(const app::AppContext& ctx,
                                                       engine::Group& parent) {
  auto layer = engine::newContainer(&parent, ctx.layout.width, ctx.layout.height);
  layer->anchorX = layer->anchorY = 0;  // its children stand in content units
  layer->name = "nishtyakiGroup";
  // The flowers fall every frame over a background that stands still.
  layer->stillBelow = true;
  return layer;
}

void fitDecorations(const app::AppContext& ctx, engine::Container& layer,
                    FallingDecorations* decorations) {
  layer.setWidth(ctx.layout.width);
  if (decorations) decorations->setScreenWidth(ctx.layout.width);
}

namespace {

std::unique_ptr<FallingDecorations> started(app::AppContext& ctx, engine::Group& layer,
                                            std::string imageFile) {
  auto decorations = std::make_unique<FallingDecorations>(
      *ctx.services.engine, layer, std::move(imageFile), ctx.layout.width, ctx.layout.height);
  decorations->start();
  return decorations;
}

}  // namespace

std::unique_ptr<FallingDecorations> startFallingDecorations(app::AppContext& ctx,
                                                            engine::Group& layer, int64_t style) {
  std::string image = decorationImage(ctx, style);
  if (image.empty()) return nullptr;
  return started(ctx, layer, std::move(image));
}

std::unique_ptr<FallingDecorations> startMenuDecorations(app::AppContext& ctx,
                                                         engine::Group& layer) {
  return started(ctx, layer, "images/flower1.png");
}

}  // namespace boards
