// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pictures (flowers, leaves, snowflakes) that drift down over the
// background in legs of a few seconds, behind everything else on the screen:
// one is born every second, and each goes once a leg ends below the bottom.
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "engine/display.h"
#include "engine/engine.h"

namespace boards {

inline constexpr double kDecorationPeriodMs = 1000;
inline constexpr double kDecorationSize = 50;
inline constexpr double kDecorationAlpha = 0.8;

// Starts the next leg of `decoration` when it is still above the bottom of
// the screen (y < screenHeight); otherwise removes it.
void fall_listener(engine::Engine& engine, engine::DisplayObject& decoration, double screenHeight);

// One leg: 3000 to 5000 ms down by 100 to 200, sideways by 20 to 120 in the
// decoration's direction (field "direction": 1 right, 2 left), turning to an
// angle from -90 to 90; then fall_listener.
void startLeg(engine::Engine& engine, engine::DisplayObject& decoration, double screenHeight);

class FallingDecorations {
 public:
  // Decorations of `imageFile` in `layer`, which must lie above the
  // background and below everything else of the screen.
  FallingDecorations(engine::Engine& engine, engine::Group& layer, std::string imageFile,
                     double screenWidth, double screenHeight);
  ~FallingDecorations();  // cancels the timer; decorations in flight stay with the layer
  FallingDecorations(const FallingDecorations&) = delete;
  FallingDecorations& operator=(const FallingDecorations&) = delete;

  // The decoration timer: gen_falling every 1000 ms, the first one second from now.
  void start();
  void cancel();
  bool isRunning() const;

  // A new decoration just above the top edge, on its first leg.
  std::shared_ptr<engine::Image> gen_falling();

  const std::string& imageFile() const { return imageFile_; }
  // The screen took another width: new decorations are born across all of it.
  void setScreenWidth(double width) { screenWidth_ = width; }

 private:
  engine::Engine& engine_;
  std::weak_ptr<engine::Group> layer_;
  std::string imageFile_;
  double screenWidth_, screenHeight_;
  engine::TimerHandle timer_;
};

// The decorations layer of a screen, clipped to the game area: a decoration
// above the top edge or below the bottom never shows in a letterbox bar.
std::shared_ptr<engine::Container> newDecorationsLayer(const app::AppContext& ctx,
                                                       engine::Group& parent);
// After the screen took another width: the layer's clip, and where new
// decorations are born.
void fitDecorations(const app::AppContext& ctx, engine::Container& layer,
                    FallingDecorations* decorations);

// A board screen's decorations for `style`, already started; null for a
// style without decorations (no timer runs then).
std::unique_ptr<FallingDecorations> startFallingDecorations(app::AppContext& ctx,
                                                            engine::Group& layer, int64_t style);

// The menu's: always "images/flower1.png", whatever the stored style.
std::unique_ptr<FallingDecorations> startMenuDecorations(app::AppContext& ctx,
                                                         engine::Group& layer);

}  // namespace boards
