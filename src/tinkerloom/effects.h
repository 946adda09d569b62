// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Short self-running effects on top of the engine's tweens. The press effect
// `push` is what every pop-up button runs: it locks the pressed object, shrinks
// and tints it, and 2 × time later unlocks it and hands the button's own touch
// handler a "completed" phase, which is when the button acts. Taps on a locked
// button in between are ignored by handlers that test the lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/engine.h"
#include "engine/services.h"
#include "engine/transitions.h"

namespace tinkerloom {

// The tag of the press and slide tweens.
inline constexpr const char* kEffectTag = "anim";

using EffectCallback = std::function<void(engine::DisplayObject&)>;

struct PushParams {
  double delay = 0;
  double time = 150;
  double range = 0.1;  // fraction of the scale
  bool disableHue = false;
  double side = 1;  // -1 keeps a mirrored object mirrored
};

struct BounceParams {
  double delay = 0;
  double time = 100;
  double range = 0.1;
  EffectCallback onStart;
  EffectCallback onComplete;
};

struct FlutterParams {
  double delay = 0;
  double time = 300;
  double range = 0.5;  // degrees
};

struct SlideParams {
  double delay = 0;
  double time = 150;
  double range = 10;  // content units to the right
};

struct EmbedParams {
  double time = 100;
};

// Each of these throws std::invalid_argument("For transitions display object
// is expected") when the target is null, and returns its first tween.
engine::TweenHandle push(engine::Engine& engine, const engine::ObjectPtr& target,
                         const PushParams& params = {});
// A group whose first child has a fill: it swings smaller and larger, by half
// as much each time, tinting that child along.
engine::TweenHandle _bounce(engine::Engine& engine, const engine::ObjectPtr& target,
                            const BounceParams& params = {});
// Rocks the object about its rotation, starting either way at random.
engine::TweenHandle flutter(engine::Engine& engine, const engine::ObjectPtr& target,
                            const FlutterParams& params = {});
// Nudges the object right and back, then delivers "completed" like push.
engine::TweenHandle slide(engine::Engine& engine, const engine::ObjectPtr& target,
                          const SlideParams& params = {});
// Presses the object down by 5 units and back, then delivers "completed".
void embed(engine::Engine& engine, const engine::ObjectPtr& target, const EmbedParams& params = {});

// The screen blur: a 25-tap Gaussian kernel of sigma 140 pixels, run
// horizontally and then vertically over RGBA pixels (edges repeat).
void blurPixels(engine::CapturedImage& image);
// How far that kernel spreads, as the sigma of the engine's live blur filter.
double blurSigmaPixels();
// Writes the pixels as an uncompressed 24-bit BMP (alpha is dropped: screens
// are opaque); false when the file cannot be written.
bool writeBmp(const engine::CapturedImage& image, const std::filesystem::path& path);

// Pictures of the screen, written as files into one folder and numbered
// there by their holder, so give each holder a folder of its own (the
// default is the system's temporary folder).
class ScreenPictures {
 public:
  explicit ScreenPictures(std::filesystem::path folder = {});

  // The blurred screen, fading in over `time` inside a new group of `group`
  // (which is returned). Throws std::invalid_argument("Group for inserting
  // is expected") when the group is null.
  std::shared_ptr<engine::Group> blur(engine::Engine& engine,
                                      const std::shared_ptr<engine::Group>& group,
                                      double time = 400);
  // Fades a live-blurred screen in over 300 ms inside a new group of
  // `group`, then swaps it for a plain picture of the screen and calls `done`.
  void blurProxy(engine::Engine& engine, const std::shared_ptr<engine::Group>& group,
                 std::function<void()> done);

 private:
  struct Files;
  std::shared_ptr<Files> files_;  // shared with the tweens that take a picture later
};

// Fades the group out over `time`, then removes it.
void blurOut(engine::Engine& engine, const std::shared_ptr<engine::Group>& group,
             double time = 400);

}  // namespace tinkerloom
