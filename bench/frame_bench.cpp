// SPDX-License-Identifier: GPL-3.0-or-later
// A full board frame drawn headless at 1366 × 768: once through the engine's
// display tree and renderer, once as the same primitives in plain SDL calls.
// FrameRatio times both alternately in one loop and reports engine / raw.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/video.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Draws one synthetic board frame by two routes, a display tree rendered by the engine and direct
// SDL calls, and times them. Both routes take their pictures from resources() and their positions
// from tilePlaces() and decorationPlaces(), but each spells out sizes, colours and paint order
// itself, so a change to the scene must be made in EngineFrame and RawFrame alike. BM_FrameRatio
// measures how far the two pictures differ before it times them in turn. A last benchmark uses the
// engine alone, for a picture under a moving mask.
constexpr int kWidth = 1366, kHeight = 768;
// kTiles must stay equal to the 4 × 7 places from tilePlaces() and to the number of words in
// kWords, because one index runs through all three.
constexpr int kTiles = 28, kDecorations = 40;
constexpr double kFontSize = 30;

const char* const kWords[kTiles] = {
    "кошка",  "собака", "river", "mountain", "облако", "дождь", "apple", "pear",   "стол", "стул",
    "guitar", "piano",  "зима",  "лето",     "ship",   "boat",  "книга", "письмо", "salt", "pepper",
    "ветер",  "буря",   "lamp",  "candle",   "море",   "озеро", "clock", "watch"};

struct Placement {
  double x, y, rotation;
};

// Tiles on the board's 4 × 7 grid, decorations scattered by a fixed seed.
std::vector<Placement> tilePlaces() {
  // Centres are listed column by column, so indexes 0 to 6 are the first column. Column 1, row 1
  // lies at 683 - 1.5 * 253 = 303.5 and 344 - 3 * 94 = 62; column 4, row 7 at 1062.5 and 626.
  std::vector<Placement> places;
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 7; ++row) {
      places.push_back({kWidth / 2.0 + (col - 2.5) * 253, 344 + (row - 4) * 94.0, 0});
    }
  }
  return places;
}
std::vector<Placement> decorationPlaces() {
  // Each caller starts a fresh generator from the same seed, so both frames get identical places.
  std::mt19937 random(7);
  // The margin of 25 is half a leaf, and the angle range leaves out 0, so each leaf takes the
  // rotating path.
  std::uniform_real_distribution<double> x(25, kWidth - 25), y(25, kHeight - 25), turn(5, 355);
  std::vector<Placement> places;
  // Braces evaluate their items from left to right, which fixes the order in which x, y and angle
  // draw from the generator.
  for (int i = 0; i < kDecorations; ++i) places.push_back({x(random), y(random), turn(random)});
  return places;
}

// Takes ownership of the surface and frees it after saving; a failed save ends the program, since
// the frames could not be compared without the picture.
void savePng(SDL_Surface* s, const fs::path& path) {
  if (IMG_SavePNG(s, path.c_str()) != 0) std::abort();
  SDL_FreeSurface(s);
}

// Generated pictures, so the frame does not depend on the game's assets.
class Resources {
 public:
  Resources() {
    dir_ = fs::temp_directory_path() / ("brind_bench_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "images");
    // Links to the real fonts instead of copying them. This call throws if the name already
    // exists, so the folder must not hold a leftover link.
    fs::create_directory_symlink(fs::path(BRIND_SOURCE_DIR) / "assets" / "fonts", dir_ / "fonts");
    savePng(gradient(kWidth, kHeight), dir_ / "images/bg.png");
    savePng(stoneSheet(), dir_ / "images/stone.png");
    savePng(gradient(50, 50, true), dir_ / "images/leaf.png");
    savePng(gradient(kWidth, 90), dir_ / "images/bar.png");
    savePng(gradient(1136, 640), dir_ / "images/logo@2x.png");
    savePng(stripe(), dir_ / "images/logo_mask.png");
  }
  // remove_all deletes the symbolic link itself and does not follow it, so the fonts in the source
  // tree stay.
  ~Resources() { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  // Red grows to the right and green downwards, with blue fixed; in a picture 50 wide the last
  // column has red 49 * 255 / 50 = 249. With round set, pixels outside the circle of radius w/2
  // get alpha 0. The caller owns the returned surface.
  static SDL_Surface* gradient(int w, int h, bool round = false) {
    SurfacePtr s = newArgbSurface(w, h);
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double dx = x - w / 2.0, dy = y - h / 2.0;
        bool inside = !round || dx * dx + dy * dy < w * w / 4.0;
        uint32_t a = inside ? 0xff : 0;
        // The pitch is in bytes and the pointer steps in 32-bit pixels, hence the division by 4.
        pixels[y * s->pitch / 4 + x] =
            a << 24 | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 0x80;
      }
    }
    return s.release();
  }
  // A white upright stripe on black, the shape of the intro's sweeping masks.
  static SDL_Surface* stripe() {
    SurfacePtr s = newArgbSurface(600, 340);
    SDL_FillRect(s.get(), nullptr, 0xff000000);
    SDL_Rect white{250, 0, 100, 340};
    SDL_FillRect(s.get(), &white, 0xffffffff);
    return s.release();
  }
  // Two 246 × 105 frames with a soft transparent rim, like the stone tiles.
  static SDL_Surface* stoneSheet() {
    SurfacePtr s = newArgbSurface(250, 216);
    for (int frame = 0; frame < 2; ++frame) {
      // Frames start at y 2 and 109, and the second ends at 214, leaving 2 pixels of the sheet's
      // 216. The inner box is inset by 4 on each side, which makes the half-transparent rim.
      SDL_Rect outer{2, 2 + frame * 107, 246, 105}, inner{6, 6 + frame * 107, 238, 97};
      SDL_FillRect(s.get(), &outer, 0x80b0a080);
      SDL_FillRect(s.get(), &inner, frame ? 0xffc0b090 : 0xffd0c0a0);
    }
    return s.release();
  }
  fs::path dir_;
};

Resources& resources() {
  // Built on first use and shared by all the benchmarks, then destroyed at program exit, which
  // removes the folder.
  static Resources r;
  return r;
}

// ---- The frame through the engine ------------------------------------------

class EngineFrame {
 public:
  EngineFrame() : engine_(Engine::ClockMode::Manual, kWidth, kHeight) {
    VideoConfig config;
    config.resourceDir = resources().dir();
    config.headless = true;
    // Nothing in this scene moves between draws, so redrawing only changes would leave next to
    // nothing to time.
    config.fullRedraw = true;  // the whole frame every time, however little changed
    video_ = Video::create(engine_, config);
    if (!video_) std::abort();
    Group& stage = engine_.stage();
    newImageRect(&stage, "images/bg.png", kWidth, kHeight)->x = kWidth / 2.0;
    stage.child(0)->y = kHeight / 2.0;

    auto sheet = std::make_shared<SpriteSheet>();
    sheet->file = "images/stone.png";
    // Listed lower frame first, so a sequence starting at 2 shows the upper one at {2, 2}, the
    // same rectangle RawFrame::draw() copies.
    sheet->frames = {{2, 109, 246, 105}, {2, 2, 246, 105}};
    sheet->sheetContentWidth = 250;
    sheet->sheetContentHeight = 216;
    SpriteSequence normal;
    normal.name = "normal";
    normal.start = 2;
    auto board = newGroup(&stage);
    std::vector<Placement> tiles = tilePlaces();
    for (int i = 0; i < kTiles; ++i) {
      auto tile = newSprite(board.get(), sheet, {normal});
      tile->x = tiles[i].x;
      tile->y = tiles[i].y;
      tile->blendMode = BlendMode::Multiply;
      // The 10 pixels upwards and the colour 227, 224, 191 are repeated in RawFrame; change them
      // together.
      auto word = newText(board.get(), kWords[i], tiles[i].x, tiles[i].y - 10, "Neucha", kFontSize);
      word->fill = {227 / 255.0, 224 / 255.0, 191 / 255.0, 1};
    }
    // Added after the board group so that the leaves paint over tiles and words, matching the
    // order of the plain SDL calls.
    auto decorations = newGroup(&stage);
    for (const Placement& p : decorationPlaces()) {
      auto leaf = newImageRect(decorations.get(), "images/leaf.png", 50, 50);
      leaf->x = p.x;
      leaf->y = p.y;
      leaf->rotation = p.rotation;
    }
    auto bar = newImageRect(&stage, "images/bar.png", kWidth, 90);
    bar->x = kWidth / 2.0;
    // Positions are centres: 768 - 45 = 723 puts the bar's top at 678, which is the kHeight - 90
    // of the plain version.
    bar->y = kHeight - 45;
  }
  void draw() { video_->render(engine_.stage()); }
  CapturedImage pixels() { return video_->capture(); }

 private:
  // Declared before video_, which is created on it, and so destroyed after it.
  Engine engine_;
  std::unique_ptr<Video> video_;
};

// ---- The same frame in plain SDL ---------------------------------------------

class RawFrame {
 public:
  RawFrame() {
    TTF_Init();
    target_ = newArgbSurface(kWidth, kHeight);
    renderer_ = SDL_CreateSoftwareRenderer(target_.get());
    background_ = load("images/bg.png");
    leaf_ = load("images/leaf.png");
    bar_ = load("images/bar.png");
    SurfacePtr stone = toArgb(IMG_Load(resources().file("images/stone.png").c_str()));
    premultiply(stone.get());  // multiply blending darkens by coverage
    stone_ = SDL_CreateTextureFromSurface(renderer_, stone.get());
    SDL_SetTextureBlendMode(stone_, SDL_BLENDMODE_MUL);
    font_ = TTF_OpenFont(resources().file("fonts/Neucha-Regular.ttf").c_str(), int(kFontSize));
    for (const char* word : kWords) {
      // The words are rendered white because the colour modulation below multiplies: white times
      // 227, 224, 191 gives exactly that colour.
      SurfacePtr s(TTF_RenderUTF8_Blended(font_, word, {255, 255, 255, 255}));
      words_.push_back({SDL_CreateTextureFromSurface(renderer_, s.get()), s->w, s->h});
      SDL_SetTextureColorMod(words_.back().texture, 227, 224, 191);
    }
    tiles_ = tilePlaces();
    decorations_ = decorationPlaces();
  }
  ~RawFrame() {
    // Textures go before the renderer, which would otherwise free them itself, and the font is
    // closed before TTF_Quit shuts the library down.
    for (auto& w : words_) SDL_DestroyTexture(w.texture);
    for (SDL_Texture* t : {background_, leaf_, bar_, stone_}) SDL_DestroyTexture(t);
    TTF_CloseFont(font_);
    SDL_DestroyRenderer(renderer_);
    TTF_Quit();
  }
  void draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, background_, nullptr, nullptr);
    const SDL_Rect frame{2, 2, 246, 105};
    for (int i = 0; i < kTiles; ++i) {
      // 123 and 52.5 are half of 246 and 105, turning the tile's centre into the top left corner
      // SDL expects.
      SDL_FRect tile{float(tiles_[i].x - 123), float(tiles_[i].y - 52.5), 246, 105};
      SDL_RenderCopyF(renderer_, stone_, &frame, &tile);
      const Word& w = words_[i];
      SDL_FRect text{float(tiles_[i].x - w.width / 2.0), float(tiles_[i].y - 10 - w.height / 2.0),
                     float(w.width), float(w.height)};
      SDL_RenderCopyF(renderer_, w.texture, nullptr, &text);
    }
    for (const Placement& p : decorations_) {
      SDL_FRect leaf{float(p.x - 25), float(p.y - 25), 50, 50};
      SDL_RenderCopyExF(renderer_, leaf_, nullptr, &leaf, p.rotation, nullptr, SDL_FLIP_NONE);
    }
    SDL_Rect bar{0, kHeight - 90, kWidth, 90};
    SDL_RenderCopy(renderer_, bar_, nullptr, &bar);
    // Presenting runs any draw commands SDL has queued, so draw() covers the whole cost and
    // pixels() finds a complete frame.
    SDL_RenderPresent(renderer_);
  }
  CapturedImage pixels() {
    CapturedImage image{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4)};
    SDL_ConvertPixels(kWidth, kHeight, target_->format->format, target_->pixels, target_->pitch,
                      SDL_PIXELFORMAT_RGBA32, image.rgba.data(), kWidth * 4);
    return image;
  }

 private:
  SDL_Texture* load(const std::string& name) {
    SurfacePtr s(IMG_Load(resources().file(name).c_str()));
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s.get());
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  struct Word {
    SDL_Texture* texture;
    int width, height;
  };
  SurfacePtr target_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture *background_ = nullptr, *leaf_ = nullptr, *bar_ = nullptr, *stone_ = nullptr;
  TTF_Font* font_ = nullptr;
  std::vector<Word> words_;
  std::vector<Placement> tiles_, decorations_;
};

void BM_EngineFrame(benchmark::State& state) {
  EngineFrame frame;
  frame.draw();  // pictures and texts load on the first frame
  for (auto _ : state) frame.draw();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_RawSdlFrame(benchmark::State& state) {
  RawFrame frame;
  frame.draw();
  for (auto _ : state) frame.draw();
}
BENCHMARK(BM_RawSdlFrame)->Unit(benchmark::kMillisecond);

// Share of pixels that differ clearly between the two frames: they must draw
// the same picture for their times to compare.
double differingShare(const CapturedImage& a, const CapturedImage& b) {
  size_t differing = 0;
  // Only a's size bounds the loop, so b must be at least as large; the two frames compared here
  // both measure kWidth by kHeight.
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
        ++differing;
        break;
      }
    }
  }
  return double(differing) / double(a.rgba.size() / 4);
}

// Both frames in turn, so drift in the machine's speed hits both alike.
void BM_FrameRatio(benchmark::State& state) {
  EngineFrame engineFrame;
  RawFrame rawFrame;
  // The untimed draws take loading on first use out of the loop and fill both pictures for the
  // comparison that follows.
  engineFrame.draw();
  rawFrame.draw();
  state.counters["differing_pixels"] = differingShare(engineFrame.pixels(), rawFrame.pixels());
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    engineFrame.draw();
    auto t1 = Clock::now();
    rawFrame.draw();
    auto t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double frames = double(state.iterations());
  state.counters["engine_ms"] = engineSeconds / frames * 1e3;
  state.counters["raw_ms"] = rawSeconds / frames * 1e3;
  state.counters["engine_over_raw"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}
BENCHMARK(BM_FrameRatio)->Unit(benchmark::kMillisecond);

// The intro's masked logo: a double-resolution picture whose mask moves every
// frame, so its masked look is composed anew each time.
void BM_MovingMaskFrame(benchmark::State& state) {
  Engine engine(Engine::ClockMode::Manual, kWidth, kHeight);
  VideoConfig config;
  config.resourceDir = resources().dir();
  config.headless = true;
  config.fullRedraw = true;
  auto video = Video::create(engine, config);
  // The file is 1136 × 640 and is shown at half that, 568 × 320.
  auto logo = newImageRect(&engine.stage(), "images/logo@2x.png", 568, 320);
  logo->x = kWidth / 2.0;
  logo->y = kHeight / 2.0;
  logo->mask = Mask{"images/logo_mask.png", -510, 0, 1, 1};
  for (auto _ : state) {
    // The mask moves 8 to the right per frame, from -510 up to 554, the first position above 550,
    // and then jumps back. That makes a cycle of 134 positions, and no two successive frames share
    // one.
    logo->mask->x = logo->mask->x > 550 ? -510 : logo->mask->x + 8;
    video->render(engine.stage());
  }
}
BENCHMARK(BM_MovingMaskFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
