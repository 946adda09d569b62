// SPDX-License-Identifier: GPL-3.0-or-later
// The real campaign board and the real main menu, built by the game's own
// start-up and screens (level 1 at 1366 × 768, double-resolution pictures, the
// real background and falling flowers), drawn headless:
//   BoardWholeVsRaw: a whole redraw through the engine against plain SDL
//     calls drawing the same pictures, texts and rectangles, in turn;
//   BoardSteadyVsWhole, MenuSteadyVsWhole: the frame as it is drawn while
//     only the flowers fall (the changed areas) against a whole redraw of the
//     same frame, in turn, with the pixels redrawn a frame against the pixels
//     that really changed from the frame before (redrawn_over_changed).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/engine.h"
#include "engine/headless/silent_audio.h"
#include "engine/sdl/font_faces.h"
#include "engine/sdl/image_cache.h"
#include "engine/sdl/native_ui.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/text_renderer.h"
#include "engine/sdl/video.h"
#include "main/game_scenes.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Times how long a started game's board takes to draw, against two yardsticks. RealBoard runs the
// application on a manual clock and keeps two Video objects on one Engine, so both draw the same
// stage. RawBoard walks that stage once and flattens it into a list of prepared SDL calls, which
// draw() replays. The stage must therefore hold the finished board before RawBoard is built, and
// must not advance while the two are compared. Each benchmark function times its two sides back to
// back in every iteration and reports averages and ratios as counters.
constexpr int kWidth = 1366, kHeight = 768;

// The game on the manual clock with a scene up; drawing is the caller's.
class RealBoard {
 public:
  explicit RealBoard(const char* scene = "game", nlohmann::json params = {{"level", 1}})
      : engine_(Engine::ClockMode::Manual, kWidth, kHeight) {
    data_ = fs::temp_directory_path() / ("brind_board_bench_" + std::to_string(getpid()));
    fs::create_directories(data_);
    VideoConfig config;
    config.resourceDir = BRIND_RESOURCE_DIR;
    config.headless = true;
    config.fullRedraw = true;
    whole_ = Video::create(engine_, config);
    config.fullRedraw = false;
    changed_ = Video::create(engine_, config);
    if (!whole_ || !changed_) std::abort();
    engine_.renderer = nullptr;  // the benchmark draws
    audio_ = std::make_unique<SilentAudio>(engine_, BRIND_RESOURCE_DIR);
    engine_.audio = audio_.get();
    engine_.ui = &ui_;

    app::SceneRegistry scenes =
        game::allScenes(std::make_shared<menu::OnlineServicesSlot::element_type>());
    app::StartupOptions options;
    options.resourceDir = BRIND_RESOURCE_DIR;
    options.documentsDir = data_;
    options.temporaryDir = data_;
    DeviceOverrides device;
    device.platform = Platform::Linux;
    device.language = "en-GB";
    device.country = "GB";
    options.device = DeviceInfo(device);
    options.environment = [](const std::string&) -> std::optional<std::string> {
      return std::nullopt;
    };
    options.firstScene = scene;
    options.firstSceneParams = std::move(params);
    game_ = std::make_unique<app::Application>(engine_, std::move(scenes), std::move(options));
    game_->start();
    engine_.advance(12000);  // the intro, the scene, a few flowers on their way
  }
  ~RealBoard() {
    game_.reset();
    engine_.audio = nullptr;
    engine_.ui = nullptr;
    audio_.reset();
    changed_.reset();
    whole_.reset();
    std::error_code ignored;
    fs::remove_all(data_, ignored);
  }

  Engine& engine() { return engine_; }
  Video& whole() { return *whole_; }
  Video& changed() { return *changed_; }

 private:
  fs::path data_;
  // Declared ahead of the videos, audio, UI and application, which are all built on it: members
  // are constructed in this order and destroyed in reverse, so the engine outlives them.
  Engine engine_;
  std::unique_ptr<Video> whole_, changed_;
  std::unique_ptr<SilentAudio> audio_;
  HeadlessNativeUi ui_{engine_};
  std::unique_ptr<app::Application> game_;
};

// The board's drawn objects as plain SDL draw calls, prepared once: the same
// pictures at the same sizes (double-resolution files halved as the engine
// halves them), the same texts and the rectangles as filled boxes.
class RawBoard {
 public:
  explicit RawBoard(const Group& stage)
      : text_(FontFaces::load(std::string(BRIND_RESOURCE_DIR) + "/fonts")) {
    // The software renderer draws straight into this surface, which is how pixels() can read the
    // result. Both must exist before collect(), which creates textures on the renderer.
    target_ = newArgbSurface(kWidth, kHeight);
    renderer_ = SDL_CreateSoftwareRenderer(target_.get());
    collect(stage, Affine{}, 1);
  }
  ~RawBoard() {
    // Picture textures are shared between calls and freed once here through the cache; only the
    // text textures belong to a single call. All go before the renderer, because
    // SDL_DestroyRenderer frees its remaining textures itself and would leave these pointers
    // dangling.
    for (auto& [file, t] : pictures_) SDL_DestroyTexture(t.texture);
    for (auto& call : calls_) {
      if (call.ownsTexture) SDL_DestroyTexture(call.texture);
    }
    SDL_DestroyRenderer(renderer_);
  }
  size_t calls() const { return calls_.size(); }

  void draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Call& c : calls_) {
      if (!c.texture) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &c.dst);
        continue;
      }
      // Several calls can share one cached texture, so blend mode, tint and alpha are set again
      // before each copy. Set once in collect(), they would hold the last user's values for all of
      // them.
      SDL_SetTextureBlendMode(c.texture, c.blend);
      SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(c.texture, c.a);
      const SDL_Rect* source = c.hasSource ? &c.source : nullptr;
      if (c.angle == 0) {
        SDL_RenderCopyF(renderer_, c.texture, source, &c.dst);
      } else {
        SDL_RenderCopyExF(renderer_, c.texture, source, &c.dst, c.angle, nullptr, SDL_FLIP_NONE);
      }
    }
    // SDL may queue draw commands; presenting runs them, so their cost falls inside the timed span
    // and pixels() reads a finished frame.
    SDL_RenderPresent(renderer_);
  }
  CapturedImage pixels() const {
    CapturedImage image{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4)};
    SDL_ConvertPixels(kWidth, kHeight, target_->format->format, target_->pixels, target_->pitch,
                      SDL_PIXELFORMAT_RGBA32, image.rgba.data(), kWidth * 4);
    return image;
  }

 private:
  struct Call {
    SDL_Texture* texture = nullptr;  // nullptr: a filled box
    bool ownsTexture = false;
    bool hasSource = false;
    SDL_Rect source{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
  };
  // w and h are the pixels of the prepared texture, contentW and contentH the possibly fractional
  // size from contentSizeOf(). Sprite frames need both to be scaled.
  struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    double contentW = 0, contentH = 0;
    bool opaque = false;
  };

  // Rounds to nearest and clamps: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and so 255.
  static Uint8 byte(double v) { return Uint8(std::clamp(std::lround(v * 255), 0L, 255L)); }

  // Loads a picture once per file and pixel form; the "#pm" key keeps premultiplied pixels apart
  // from plain ones of the same file. The returned pointer stays valid as the cache grows, since
  // std::map does not move its elements. A failed load returns null and is not cached, and
  // collect() then leaves the object out.
  Texture* picture(const std::string& file, bool premultiplied) {
    const std::string key = file + (premultiplied ? "#pm" : "");
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return &it->second;
    SurfacePtr raw(IMG_Load((std::string(BRIND_RESOURCE_DIR) + "/" + file).c_str()));
    if (!raw) return nullptr;
    SurfacePtr s = toArgb(raw.get());
    auto [cw, ch] = contentSizeOf(file, s->w, s->h);
    // Rounded up to whole pixels: a content width of 50.5 gives a texture 51 wide, while contentW
    // keeps 50.5.
    if (isDoubleResolution(file)) s = shrinkArgb(s.get(), int(std::ceil(cw)), int(std::ceil(ch)));
    Texture t;
    t.opaque = isOpaque(s.get());
    if (premultiplied) premultiply(s.get());
    t.texture = SDL_CreateTextureFromSurface(renderer_, s.get());
    t.w = s->w, t.h = s->h, t.contentW = cw, t.contentH = ch;
    return &pictures_.emplace(key, t).first->second;
  }

  // The box of an object in window pixels under its full transform, and its turn.
  static void place(Call& call, const Affine& m, double x0, double y0, double w, double h) {
    // sx is the length of the transformed x axis, and sy the determinant divided by it. For a
    // scale of 2 turned by 90 degrees, a=0, b=2, c=-2, d=0: sx is 2, the determinant 4, sy 2 and
    // the angle 90. A zero sx gives an empty box instead of a division by zero.
    const double sx = std::hypot(m.a, m.b);
    const double sy = sx > 0 ? (m.a * m.d - m.b * m.c) / sx : 0;
    call.angle = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
    // Rounding noise is snapped to exactly 0, because draw() tests for that to choose the plain
    // copy over the rotating one.
    if (std::fabs(call.angle) < 1e-9) call.angle = 0;
    // The box's centre lands where the transform puts it.
    auto [cx, cy] = m.apply(x0 + w / 2, y0 + h / 2);
    const double pw = std::fabs(sx * w), ph = std::fabs(sy * h);
    // The box is stored unturned around its centre, since SDL_RenderCopyExF with a null centre
    // point rotates about the middle of the destination.
    call.dst = {float(cx - pw / 2), float(cy - ph / 2), float(pw), float(ph)};
  }

  // Walks the tree depth first in child order, so calls_ ends up in paint order. Transforms and
  // alphas accumulate on the way down: a child at 0.5 in a group at 0.5 is drawn at 0.25. A hidden
  // or fully transparent group drops its whole subtree.
  void collect(const DisplayObject& o, const Affine& parent, double parentAlpha) {
    if (!o.isVisible || o.alpha <= 0) return;
    const Affine m = o.localTransform().then(parent);
    const double alpha = parentAlpha * std::min(o.alpha, 1.0);
    if (o.kind() == Kind::Group || o.kind() == Kind::Container) {
      for (const ObjectPtr& child : static_cast<const Group&>(o).children()) {
        collect(*child, m, alpha);
      }
      return;
    }
    Call call;
    const bool multiply = o.blendMode == BlendMode::Multiply;
    // SDL's MUL mode computes src*dst + dst*(1 - srcAlpha) and does not scale the colour by alpha,
    // so the tint must carry it. White at alpha 0.5 then gives 0.5*dst + 0.5*dst, leaving the
    // background as it was; unscaled it would brighten it to 1.5*dst.
    const double a = alpha * o.fill.a, k = multiply ? a : 1;
    call.r = byte(o.fill.r * k), call.g = byte(o.fill.g * k), call.b = byte(o.fill.b * k);
    call.a = byte(a);
    call.blend = multiply                        ? SDL_BLENDMODE_MUL
                 : o.blendMode == BlendMode::Add ? SDL_BLENDMODE_ADD
                                                 : SDL_BLENDMODE_BLEND;
    const double w = o.width(), h = o.height();
    switch (o.kind()) {
      case Kind::Image:
      case Kind::ImageRect:
      case Kind::Sprite: {
        const bool isSprite = o.kind() == Kind::Sprite;
        const std::string& file = isSprite ? static_cast<const Sprite&>(o).sheet().file
                                           : static_cast<const Image&>(o).file();
        Texture* t = picture(file, multiply);
        if (!t) return;
        call.texture = t->texture;
        if (t->opaque && !multiply && call.a == 255) call.blend = SDL_BLENDMODE_NONE;
        if (isSprite) {
          const auto& sprite = static_cast<const Sprite&>(o);
          const SpriteSheet& sheet = sprite.sheet();
          // Sheet frames are numbered from 1, the vector from 0; at() throws if the number is
          // outside the sheet.
          const SpriteFrame& f = sheet.frames.at(size_t(sprite.sheetFrame() - 1));
          // Converts sheet units to texture pixels. With a sheet width of 250 and a texture 500
          // wide, kx is 2 and a frame at x 2 is read from pixel 4. A sheet without its own size
          // falls back to the picture's content size.
          const double kx =
              t->w / (sheet.sheetContentWidth > 0 ? sheet.sheetContentWidth : t->contentW);
          const double ky =
              t->h / (sheet.sheetContentHeight > 0 ? sheet.sheetContentHeight : t->contentH);
          call.hasSource = true;
          call.source = {int(std::lround(f.x * kx)), int(std::lround(f.y * ky)),
                         int(std::lround(f.width * kx)), int(std::lround(f.height * ky))};
        }
        place(call, m, -o.anchorX * w, -o.anchorY * h, w, h);
        break;
      }
      case Kind::Text: {
        const auto& t = static_cast<const Text&>(o);
        TextRenderer::Rendered r =
            text_.render(t.text(), t.font(), t.fontSize(), t.wrapWidth(), t.align(), 1);
        if (!r.surface) return;
        if (multiply) premultiply(r.surface.get());
        call.texture = SDL_CreateTextureFromSurface(renderer_, r.surface.get());
        call.ownsTexture = true;
        // Back from surface pixels to layout units, so that place() applies the object's transform
        // to the same units as for pictures.
        const double tw = r.surface->w / r.pixelsPerUnit, th = r.surface->h / r.pixelsPerUnit;
        place(call, m, -o.anchorX * tw, -o.anchorY * th, tw, th);
        break;
      }
      case Kind::Rect:
      case Kind::RoundedRect:
      case Kind::Circle:
        // Alpha is already rounded here, so 0.001 counts as 0 and the box is dropped.
        if (call.a == 0) return;
        place(call, m, -o.anchorX * w, -o.anchorY * h, w, h);
        break;
      default:
        return;
    }
    calls_.push_back(call);
  }

  SurfacePtr target_;
  SDL_Renderer* renderer_ = nullptr;
  TextRenderer text_;
  std::map<std::string, Texture> pictures_;
  std::vector<Call> calls_;
};

// A pixel counts once if its red, green or blue differs by more than 8, so a difference of 8
// passes and 9 counts; alpha is ignored. The share is taken of a's pixels, so a must not be empty.
double differingShare(const CapturedImage& a, const CapturedImage& b) {
  size_t differing = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
        ++differing;
        break;
      }
    }
  }
  return double(differing) / double(a.rgba.size() / 4);
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_BoardWholeVsRaw(benchmark::State& state) {
  RealBoard board;
  RawBoard raw(board.engine().stage());
  // One untimed draw on each side lets first-use work happen before the loop, and gives the two
  // pictures that differing_pixels compares.
  board.whole().render(board.engine().stage());
  raw.draw();
  state.counters["raw_calls"] = double(raw.calls());
  state.counters["differing_pixels"] = differingShare(board.whole().capture(), raw.pixels());
  double engineSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    board.whole().render(board.engine().stage());
    auto t1 = Clock::now();
    raw.draw();
    auto t2 = Clock::now();
    engineSeconds += seconds(t1 - t0);
    rawSeconds += seconds(t2 - t1);
  }
  const double frames = double(state.iterations());
  state.counters["engine_ms"] = engineSeconds / frames * 1e3;
  state.counters["raw_ms"] = rawSeconds / frames * 1e3;
  state.counters["engine_over_raw"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}
BENCHMARK(BM_BoardWholeVsRaw)->Unit(benchmark::kMillisecond);

// Pixels whose colour differs between two frames of the same size.
long long changedPixels(const CapturedImage& a, const CapturedImage& b) {
  long long changed = 0;
  const auto* pa = reinterpret_cast<const uint32_t*>(a.rgba.data());
  const auto* pb = reinterpret_cast<const uint32_t*>(b.rgba.data());
  for (size_t i = 0; i < a.rgba.size() / 4 && i < b.rgba.size() / 4; ++i) changed += pa[i] != pb[i];
  return changed;
}

// The steady frame of a scene: first, untimed and from the same moment in
// every run, what a frame redraws against what changed; then the changed
// areas against a whole redraw, timed in turn.
void steadyVsWhole(benchmark::State& state, RealBoard& scene) {
  Group& stage = scene.engine().stage();
  scene.changed().render(stage);
  constexpr int kCountedFrames = 120;
  CapturedImage before = scene.changed().capture();
  const uint64_t drawnBefore = scene.changed().drawnPixelCount();
  const uint64_t stillBefore = scene.changed().stillPixelCount();
  long long changed = 0;
  for (int i = 0; i < kCountedFrames; ++i) {
    scene.engine().runFrame();
    scene.changed().render(stage);
    CapturedImage now = scene.changed().capture();
    changed += changedPixels(before, now);
    before = std::move(now);
  }
  const double redrawn = double(scene.changed().drawnPixelCount() - drawnBefore);
  state.counters["changed_px"] = double(changed) / kCountedFrames;
  state.counters["redrawn_px"] = redrawn / kCountedFrames;
  state.counters["redrawn_over_changed"] = changed > 0 ? redrawn / double(changed) : 0;
  // The layers under the flowers, composed again (nothing while they stand still).
  state.counters["still_px"] =
      double(scene.changed().stillPixelCount() - stillBefore) / kCountedFrames;
  scene.whole().render(stage);
  const uint64_t pixelsBefore = scene.changed().drawnPixelCount();
  double steadySeconds = 0, wholeSeconds = 0;
  for (auto _ : state) {
    scene.engine().runFrame();  // the flowers move on; nothing is drawn here
    auto t0 = Clock::now();
    scene.changed().render(stage);
    auto t1 = Clock::now();
    scene.whole().render(stage);
    auto t2 = Clock::now();
    steadySeconds += seconds(t1 - t0);
    wholeSeconds += seconds(t2 - t1);
  }
  const double frames = double(state.iterations());
  state.counters["steady_ms"] = steadySeconds / frames * 1e3;
  state.counters["whole_ms"] = wholeSeconds / frames * 1e3;
  state.counters["steady_over_whole"] = wholeSeconds > 0 ? steadySeconds / wholeSeconds : 0;
  state.counters["drawn_share"] =
      double(scene.changed().drawnPixelCount() - pixelsBefore) / frames / (kWidth * kHeight);
}

void BM_BoardSteadyVsWhole(benchmark::State& state) {
  RealBoard board;
  steadyVsWhole(state, board);
}
BENCHMARK(BM_BoardSteadyVsWhole)->Unit(benchmark::kMillisecond);

void BM_MenuSteadyVsWhole(benchmark::State& state) {
  RealBoard menu("menu", nlohmann::json::object());
  steadyVsWhole(state, menu);
}
BENCHMARK(BM_MenuSteadyVsWhole)->Unit(benchmark::kMillisecond);

}  // namespace
