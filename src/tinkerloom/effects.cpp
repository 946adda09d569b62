// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/effects.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/system_text.h"
#include "tinkerloom/display_extensions.h"

namespace tinkerloom {
namespace {

using engine::DisplayObject;
using engine::ObjectPtr;
using engine::TouchEvent;
using engine::TweenHandle;
using engine::TweenOptions;

constexpr double kHueDegreesPerScale = 10;  // a press to 0.9 tints by 9 degrees
constexpr double kEmbedDepth = 5;

void requireTarget(const ObjectPtr& target) {
  if (!target) throw std::invalid_argument("For transitions display object is expected");
}

engine::Group* asGroup(DisplayObject& object) {
  return dynamic_cast<engine::Group*>(&object);
}

DisplayObject* firstChild(DisplayObject& object) {
  engine::Group* group = asGroup(object);
  return group ? group->child(0) : nullptr;
}

TweenOptions options(double time, double delay, const char* easing, const char* tag = "") {
  TweenOptions o;
  o.time = time;
  o.delay = delay;
  o.easing = easing;
  o.tag = tag;
  return o;
}

// An object already under HueRotate keeps its effect and current angle, so the next bounce step
// tweens on from there. Any other effect is replaced by a fresh one.
void putHueFilter(DisplayObject& object) {
  if (object.fillEffect.type != engine::FillEffect::Type::HueRotate) {
    object.fillEffect = {};
    object.fillEffect.type = engine::FillEffect::Type::HueRotate;
  }
}

// Unlocks the object and hands its first touch handler the "completed" phase;
// nothing for an object that has left the display meanwhile.
void deliverCompleted(DisplayObject& object) {
  if (object.isRemoved() || !object.hasTouchListener()) return;
  // Unlocking comes before the dispatch, because a handler that tests the lock would otherwise
  // ignore the very phase that tells it to act.
  setLocked(object, false);
  TouchEvent event;
  event.phase = TouchEvent::Phase::Completed;
  event.target = &object;
  object.dispatchToFirstTouchListener(event);
}

// Which objects of a pressed target get "completed": the press effect serves
// every direct child of a group, the slide and embed effects the first only.
enum class Recipients { AllChildren, FirstChild };

void scheduleCompletion(engine::Engine& engine, const ObjectPtr& target, double afterMs,
                        Recipients recipients) {
  std::weak_ptr<DisplayObject> weak = target;
  engine.performWithDelay(afterMs, [weak, recipients](const engine::TimerEvent&) {
    ObjectPtr object = weak.lock();
    if (!object || object->isRemoved()) return;
    // The target is served before its children are looked up, so changes its handler makes to the
    // group already count.
    deliverCompleted(*object);
    engine::Group* group = asGroup(*object);
    if (!group) return;
    if (recipients == Recipients::FirstChild) {
      if (ObjectPtr child = group->shared(group->child(0))) deliverCompleted(*child);
      return;
    }
    // A copy: a handler may rebuild the group while we walk it.
    const std::vector<ObjectPtr> children = group->children();
    for (const ObjectPtr& child : children) deliverCompleted(*child);
  });
}

// ---- push

struct PushStep {
  PushParams params;
  bool tinted = false;
};

// One leg of the press. The first goes to f = 1 - range and starts the second with f = 1 and
// `last` true, which sets no callback and so ends the chain. With range 0.1 the scale goes to 0.9,
// then 1, and the tint to 0.9 * 10 = 9 degrees, then 0. The scales are absolute: whatever size the
// object had before, it ends at 1.
TweenHandle pushScale(engine::Engine& engine, const ObjectPtr& target, const PushStep& step,
                      double f, bool last) {
  const PushParams& p = step.params;
  if (step.tinted) {
    engine.to(target, {{"fillAngle", last ? 0 : f * kHueDegreesPerScale}},
              options(p.time, p.delay, "outQuart", kEffectTag));
  }
  TweenOptions scaleOptions = options(p.time, p.delay, "outQuart", kEffectTag);
  if (!last) {
    std::weak_ptr<DisplayObject> weak = target;
    scaleOptions.onComplete = [&engine, weak, step](DisplayObject&) {
      if (ObjectPtr object = weak.lock()) pushScale(engine, object, step, 1, true);
    };
  }
  return engine.to(target, {{"xScale", f * p.side}, {"yScale", f}}, std::move(scaleOptions));
}

// ---- _bounce

struct BounceStep {
  BounceParams params;
  // The swing for the factor of the next step, halved each time.
  double range;
  double factor;
  bool first;
};

// Tweens to one scale and lets onComplete work out the next. With range 0.1 the scales are 0.9,
// 1.1, 0.95 and 1.025; the range left is then 0.00625, not above 0.01, so the caller's onComplete
// runs instead of another step. If the object is gone before a further step, that callback is not
// called.
TweenHandle bounceStep(engine::Engine& engine, const ObjectPtr& target, BounceStep step) {
  const double delay = step.first ? step.params.delay : 0;
  if (DisplayObject* child = firstChild(*target); child && child->hasFill()) {
    putHueFilter(*child);
    engine::Group* group = asGroup(*target);
    engine.to(group->shared(child), {{"fillAngle", step.factor * kHueDegreesPerScale}},
              options(step.params.time, delay, "outInQuad"));
  }
  TweenOptions o = options(step.params.time, delay, "outInQuad");
  if (step.first && step.params.onStart) o.onStart = step.params.onStart;
  std::weak_ptr<DisplayObject> weak = target;
  o.onComplete = [&engine, weak, step](DisplayObject& object) {
    BounceStep next = step;
    next.first = false;
    next.factor = step.factor < 1 ? 1 + step.range : 1 - step.range;
    next.range = step.range / 2;
    if (next.range > 0.01) {
      if (ObjectPtr alive = weak.lock()) bounceStep(engine, alive, next);
    } else if (step.params.onComplete) {
      step.params.onComplete(object);
    }
  };
  return engine.to(target, {{"xScale", step.factor}, {"yScale", step.factor}}, std::move(o));
}

// ---- flutter

constexpr double kFlutterDamping = -0.4;
constexpr double kFlutterRest = 0.01;

// Each onComplete reverses the angle and keeps 40 percent of it. From 0.5 the angles are 0.5,
// -0.2, 0.08, -0.032 and 0.0128; the next, -0.00512, is within the rest limit and is not run. The
// chain ends only because the damping is smaller than 1 in size.
TweenHandle flutterStep(engine::Engine& engine, const ObjectPtr& target, double time, double delay,
                        double angle) {
  TweenOptions o = options(time, delay, "inOutQuad");
  std::weak_ptr<DisplayObject> weak = target;
  o.onComplete = [&engine, weak, time, angle](DisplayObject&) {
    const double next = angle * kFlutterDamping;
    if (std::abs(next) <= kFlutterRest) return;
    if (ObjectPtr alive = weak.lock()) flutterStep(engine, alive, time, 0, next);
  };
  return engine.to(target, {{"rotation", angle}}, std::move(o));
}

// Moves by `dx`, `dy` from wherever the object is when the first move
// starts, then back by the same amount.
TweenHandle moveThereAndBack(engine::Engine& engine, const ObjectPtr& target, double dx, double dy,
                             TweenOptions there) {
  // Copied before onComplete is set on `there`, so the way back has the same time, delay, easing
  // and tag but no callback to start yet another move.
  TweenOptions back = there;
  std::weak_ptr<DisplayObject> weak = target;
  // The way back is reckoned from the position reached: with dx 10 and x at 110 it returns to 100.
  there.onComplete = [&engine, weak, dx, dy, back](DisplayObject& object) {
    if (ObjectPtr alive = weak.lock())
      engine.to(alive, {{"x", object.x - dx}, {"y", object.y - dy}}, back);
  };
  return engine.to(target, {{"x", target->x + dx}, {"y", target->y + dy}}, std::move(there));
}

// ---- Screen pictures

constexpr int kBlurTaps = 25;
constexpr double kBlurSigma = 140;
constexpr double kBlurProxyFadeMs = 300;

std::array<double, kBlurTaps> blurKernel() {
  std::array<double, kBlurTaps> weights{};
  double sum = 0;
  for (int i = 0; i < kBlurTaps; ++i) {
    const double offset = i - kBlurTaps / 2;
    weights[i] = std::exp(-offset * offset / (2 * kBlurSigma * kBlurSigma));
    sum += weights[i];
  }
  // Weights that add up to 1 keep the brightness and hold each blurred channel within 0 to 255,
  // which the cast in blurPass relies on.
  for (double& w : weights) w /= sum;
  return weights;
}

// One pass along rows (dx 1) or columns (dy 1); `count` pixels of `stride`
// apart per line, `lines` lines of `lineStride` apart.
void blurPass(std::vector<uint8_t>& rgba, int count, int stride, int lines, int lineStride) {
  static const std::array<double, kBlurTaps> kernel = blurKernel();
  // Results are gathered here and written back when the line is done, since later pixels still
  // need the unblurred values of earlier ones.
  std::vector<uint8_t> line(static_cast<size_t>(count) * 4);
  for (int l = 0; l < lines; ++l) {
    const size_t base = static_cast<size_t>(l) * lineStride * 4;
    for (int i = 0; i < count; ++i) {
      std::array<double, 4> sum{};
      for (int k = 0; k < kBlurTaps; ++k) {
        // Taps beyond either end read the border pixel: at i = 0 the first tap wants -12 and gets
        // 0.
        const int at = std::clamp(i + k - kBlurTaps / 2, 0, count - 1);
        const uint8_t* px = &rgba[base + static_cast<size_t>(at) * stride * 4];
        for (int c = 0; c < 4; ++c) sum[c] += kernel[k] * px[c];
      }
      for (int c = 0; c < 4; ++c)
        line[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>(std::lround(sum[c]));
    }
    for (int i = 0; i < count; ++i)
      std::copy_n(&line[static_cast<size_t>(i) * 4], 4,
                  &rgba[base + static_cast<size_t>(i) * stride * 4]);
  }
}

// A screen picture filling the content area, centred, transparent.
std::shared_ptr<engine::Image> screenPicture(engine::Engine& engine, engine::Group& parent,
                                             const std::string& file) {
  const engine::ContentArea& area = engine.content();
  auto picture = tinkerloom::newImageRect(&parent, file, area.width, area.height);
  picture->x = area.width / 2;
  picture->y = area.height / 2;
  picture->alpha = 0;
  return picture;
}

void requireGroup(const std::shared_ptr<engine::Group>& group) {
  if (!group) throw std::invalid_argument("Group for inserting is expected");
}

}  // namespace

// Starts two things that run side by side: the timer that delivers "completed" after 2 * time, 300
// ms by default, and the two scale legs. The lock is set together with the hue work, so with
// disableHue, or on a plain object without a fill, the flag is not touched here.
TweenHandle push(engine::Engine& engine, const ObjectPtr& target, const PushParams& params) {
  requireTarget(target);
  PushStep step{params, false};
  if (!params.disableHue) {
    if (asGroup(*target)) {
      // A grouped button locks its picture; the group itself is not tinted.
      if (DisplayObject* child = firstChild(*target)) setLocked(*child, true);
    } else if (target->hasFill()) {
      putHueFilter(*target);
      setLocked(*target, true);
      step.tinted = true;
    }
  }
  scheduleCompletion(engine, target, 2 * params.time, Recipients::AllChildren);
  return pushScale(engine, target, step, 1 - params.range, false);
}

TweenHandle _bounce(engine::Engine& engine, const ObjectPtr& target, const BounceParams& params) {
  requireTarget(target);
  return bounceStep(engine, target, {params, params.range, 1 - params.range, true});
}

TweenHandle flutter(engine::Engine& engine, const ObjectPtr& target, const FlutterParams& params) {
  requireTarget(target);
  const double direction = engine.random().uniform() < 0.5 ? 1 : -1;
  return flutterStep(engine, target, params.time, params.delay, params.range * direction);
}

TweenHandle slide(engine::Engine& engine, const ObjectPtr& target, const SlideParams& params) {
  requireTarget(target);
  scheduleCompletion(engine, target, 2 * params.time, Recipients::FirstChild);
  return moveThereAndBack(engine, target, params.range, 0,
                          options(params.time, params.delay, "outQuart", kEffectTag));
}

void embed(engine::Engine& engine, const ObjectPtr& target, const EmbedParams& params) {
  requireTarget(target);
  // The first child is locked whether or not it has a fill; it is also the one child that
  // FirstChild delivery reaches.
  if (DisplayObject* child = firstChild(*target)) setLocked(*child, true);
  scheduleCompletion(engine, target, 2 * params.time, Recipients::FirstChild);
  moveThereAndBack(engine, target, 0, kEmbedDepth, options(params.time, 0, "inOutCubic"));
}

struct ScreenPictures::Files {
  std::filesystem::path folder;
  int taken = 0;

  std::filesystem::path newPath() {
    return folder / ("screen-" + std::to_string(getpid()) + "-" + std::to_string(++taken) + ".bmp");
  }
  // The screen as it looks now, written to a file; empty when there is no
  // renderer or the file cannot be written.
  std::string takeScreen(engine::Engine& engine, bool blurred) {
    if (!engine.renderer) return {};
    engine.renderer->render(engine.stage());
    engine::CapturedImage image = engine.renderer->capture();
    if (image.width <= 0 || image.height <= 0) return {};
    if (blurred) blurPixels(image);
    const std::filesystem::path path = newPath();
    return writeBmp(image, path) ? engine::utf8FromPath(path) : std::string{};
  }
};

ScreenPictures::ScreenPictures(std::filesystem::path folder)
    : files_(std::make_shared<Files>(
          Files{folder.empty() ? std::filesystem::temp_directory_path() : std::move(folder)})) {}

// A Gaussian splits into a row and a column part, so two passes match a full 25 by 25 kernel,
// apart from rounding, with 50 reads per pixel instead of 625. `rgba` must hold width * height * 4
// bytes.
void blurPixels(engine::CapturedImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  blurPass(image.rgba, image.width, 1, image.height, image.width);
  blurPass(image.rgba, image.height, image.width, image.width, 1);
}

// The 25 taps cut the curve off 12 pixels from the centre, where it has hardly fallen, so the real
// spread is about 7.2 pixels rather than 140.
double blurSigmaPixels() {
  static const std::array<double, kBlurTaps> kernel = blurKernel();
  double variance = 0;
  for (int k = 0; k < kBlurTaps; ++k) {
    const double offset = k - kBlurTaps / 2;
    variance += kernel[k] * offset * offset;
  }
  return std::sqrt(variance);
}

bool writeBmp(const engine::CapturedImage& image, const std::filesystem::path& path) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
  // gives 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
  std::vector<uint8_t> file(54 + pixelBytes, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, 54, 4);  // pixels start after the two headers
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(image.width), 4);
  put(22, static_cast<uint32_t>(image.height), 4);  // positive: rows bottom to top
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  for (int y = 0; y < image.height; ++y) {
    // The top screen line goes last: with height 2, y = 0 lands one row after offset 54 and y = 1
    // right at it.
    const size_t row = 54 + static_cast<size_t>(image.height - 1 - y) * rowBytes;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* px = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      file[row + x * 3] = px[2];
      file[row + x * 3 + 1] = px[1];
      file[row + x * 3 + 2] = px[0];
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

std::shared_ptr<engine::Group> ScreenPictures::blur(engine::Engine& engine,
                                                    const std::shared_ptr<engine::Group>& group,
                                                    double time) {
  requireGroup(group);
  auto holder = tinkerloom::newGroup(group.get());
  const std::string file = files_->takeScreen(engine, true);
  if (!file.empty()) {
    auto picture = screenPicture(engine, *holder, file);
    engine.to(picture, {{"alpha", 1}}, options(time, 0, "linear"));
  }
  return holder;
}

void blurOut(engine::Engine& engine, const std::shared_ptr<engine::Group>& group, double time) {
  requireGroup(group);
  TweenOptions o = options(time, 0, "linear");
  o.onComplete = [](DisplayObject& object) { object.removeSelf(); };
  engine.to(group, {{"alpha", 0}}, std::move(o));
}

void ScreenPictures::blurProxy(engine::Engine& engine, const std::shared_ptr<engine::Group>& group,
                               std::function<void()> done) {
  requireGroup(group);
  auto holder = tinkerloom::newGroup(group.get());
  const std::string file = files_->takeScreen(engine, false);
  ObjectPtr faded = holder;
  if (!file.empty()) {
    auto picture = screenPicture(engine, *holder, file);
    picture->fillEffect.type = engine::FillEffect::Type::Blur;
    picture->fillEffect.blurSize = blurSigmaPixels() / engine.content().scale;
    faded = picture;
  }
  TweenOptions o = options(kBlurProxyFadeMs, 0, "linear");
  std::weak_ptr<engine::Group> weakHolder = holder;
  o.onComplete = [&engine, weakHolder, files = files_, done = std::move(done)](DisplayObject&) {
    if (auto alive = weakHolder.lock()) {
      while (alive->numChildren() > 0) alive->child(0)->removeSelf();
      const std::string plain = files->takeScreen(engine, false);
      if (!plain.empty()) screenPicture(engine, *alive, plain)->alpha = 1;
    }
    if (done) done();
  };
  engine.to(faded, {{"alpha", 1}}, std::move(o));
}

}  // namespace tinkerloom
