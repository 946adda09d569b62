// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL backend put together: opening the window (or the off-screen
// surface), each frame described, painted where it changed and presented,
// captures, and the picture cache's preloading.
#include "engine/sdl/video.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/damage_tracker.h"
#include "engine/frame_description.h"
#include "engine/log.h"
#include "engine/sdl/canvas.h"
#include "engine/sdl/image_cache.h"
#include "engine/sdl/input.h"
#include "engine/sdl/painter.h"
#include "engine/sdl/present.h"
#include "engine/sdl/sdl_values.h"
#include "engine/sdl/still_layers.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/text_renderer.h"
#include "engine/sdl/texture_caches.h"
#include "engine/sdl/window.h"

namespace engine {
namespace {

// A preloaded picture waits this long for the screen that asked for it.
constexpr uint64_t kPreloadKeepFrames = 1800;

WindowOptions windowOptions(const VideoConfig& config) {
  WindowOptions options;
  options.title = config.title;
  if (!config.iconFile.empty()) options.iconFile = config.resourceDir + "/" + config.iconFile;
  options.stateFile = config.windowStateFile;
  if (!config.fitToDisplay) options.askedSize = {config.pixelWidth, config.pixelHeight};
  options.fullscreen = config.fullscreen;
  return options;
}

}  // namespace

struct Video::Impl : LookMaker {
  Engine& engine;
  VideoConfig config;
  std::unique_ptr<SdlWindow> gameWindow;
  SDL_Window* window = nullptr;  // gameWindow's, for the calls that need SDL's own
  bool videoStarted = false, ttfStarted = false;
  bool fullscreen = false;
  Canvas canvas;
  TextureCaches caches{canvas};
  DamageTracker damage;
  Presenter presenter{canvas, damage, [this] { dropTextures(); }};
  Painter painter{engine, canvas, caches};
  StillLayers still{canvas, painter};
  InputTranslator input{engine, windowHooks()};
  std::vector<FrameItem> items;  // the frame last described
  std::weak_ptr<const DisplayObject> lastStage;
  uint64_t damagedPixels = 0;  // drawn again so far, summed over frames
  ContentArea lastArea;

  Impl(Engine& e, const VideoConfig& c) : engine(e), config(c), fullscreen(c.fullscreen) {
    canvas.headless = c.headless;
  }
  ~Impl() override;

  bool open();
  bool openWindow();
  bool openHeadless(int width, int height);
  void dropTextures();
  void syncWindowSize();
  WindowHooks windowHooks();
  // Draws what changed into the kept frame; false when nothing did.
  bool drawFrame(const Group& stage);
  PixelRect outputRect() const;

  std::optional<MadeLook> picture(const std::string& file) override;
  std::optional<MadeLook> text(const Text& t) override;
};

// ---------------------------------------------------------------------------
// Opening and closing

Video::Impl::~Impl() {
  dropTextures();
  if (canvas.renderer) SDL_DestroyRenderer(canvas.renderer);
  gameWindow.reset();
  canvas.target.reset();
  canvas.text.reset();  // its fonts close before SDL_ttf stops
  if (ttfStarted) TTF_Quit();
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Video::Impl::dropTextures() {
  presenter.dropKept();
  caches.clear();
  if (canvas.images) canvas.images->clear();
}

bool Video::Impl::open() {
  if (TTF_Init() != 0) {
    log::error("video: cannot start SDL_ttf: %s", TTF_GetError());
    return false;
  }
  ttfStarted = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  bool opened =
      config.headless ? openHeadless(config.pixelWidth, config.pixelHeight) : openWindow();
  if (!opened) return false;
  canvas.text = std::make_unique<TextRenderer>(FontFaces::load(config.resourceDir + "/fonts"));
  return true;
}

bool Video::Impl::openHeadless(int width, int height) {
  canvas.target = newArgbSurface(width, height);
  if (!canvas.target) {
    log::error("video: no off-screen surface: %s", SDL_GetError());
    return false;
  }
  canvas.renderer = SDL_CreateSoftwareRenderer(canvas.target.get());
  if (!canvas.renderer) {
    log::error("video: no software renderer: %s", SDL_GetError());
    return false;
  }
  canvas.softwareRenderer = true;
  if (canvas.images) {
    canvas.images->useRenderer(canvas.renderer);
  } else {
    canvas.images =
        std::make_unique<ImageCache>(canvas.renderer, config.resourceDir, canvas.scaleMode());
  }
  engine.setWindowPixelSize(width, height);
  return true;
}

bool Video::Impl::openWindow() {
#if defined(_WIN32)
  // The window is placed and sized in the screen's own pixels and the content
  // scales to it, so Windows must not stretch it on a scaled display: the
  // game's manifest says so before it starts, and SDL asks for the same in
  // the programs built without that manifest (the test suites). SDL's own
  // scaling stays off: it would turn those pixel sizes into points.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error("video: cannot start SDL video: %s", SDL_GetError());
    return false;
  }
  videoStarted = true;
  // Without a graphics device OpenGL would run on the processor, and loading
  // it alone costs tens of megabytes: the window is opened without it and its
  // own memory is drawn into.
  // A renderer asked for by name (SDL_RENDER_DRIVER) is used as asked.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosenByUser = asked && *asked;
  const bool processorOnly = !chosenByUser && Presenter::processorOnlyGraphics();
  if (processorOnly) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  const RenderDriverChoice driver = chooseRenderDriver();
  gameWindow = SdlWindow::open(windowOptions(config), driver.windowFlags);
  if (!gameWindow) return false;
  window = gameWindow->get();
  presenter.setWindow(window);
  fullscreen = gameWindow->isFullscreen();  // a remembered full screen comes back
  // A window that could not take the driver's flags draws in software rather
  // than being re-created behind our back.
  const Uint32 needed = driver.windowFlags;
  if (processorOnly) presenter.openWindowSurfaceFirst();
  SDL_Renderer*& renderer = canvas.renderer;
  if (!renderer && (SDL_GetWindowFlags(window) & needed) == needed) {
    renderer = SDL_CreateRenderer(window, driver.index,
                                  SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    log::error("video: no renderer for the window: %s", SDL_GetError());
    return false;
  }
  gameWindow->show();
  SDL_RendererInfo info;
  canvas.softwareRenderer =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (!chosenByUser) presenter.presentThroughWindowSurface();
  canvas.images =
      std::make_unique<ImageCache>(canvas.renderer, config.resourceDir, canvas.scaleMode());
  // The window may not have the asked-for size (full screen): the content
  // area takes the proportions of the one that opened.
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(canvas.renderer, &w, &h) == 0 && w > 0 && h > 0) {
    engine.fitContentToWindow(w, h);
  }
  return true;
}

void Video::Impl::syncWindowSize() {
  if (presenter.presentsBySurface() && !presenter.openWindowSurface()) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(canvas.renderer, &w, &h) == 0 && w > 0 && h > 0) {
    engine.resizeWindow(w, h);
  }
}

void Video::resizeFrame(int width, int height) {
  if (!impl_->config.headless || width < 1 || height < 1) return;
  impl_->dropTextures();
  if (impl_->canvas.renderer) SDL_DestroyRenderer(impl_->canvas.renderer);
  impl_->canvas.renderer = nullptr;
  if (!impl_->openHeadless(width, height)) return;
  impl_->engine.resizeWindow(width, height);
  impl_->damage.invalidate();
}

WindowHooks Video::Impl::windowHooks() {
  WindowHooks hooks;
  hooks.windowEvent = [this](const SDL_WindowEvent& event) { gameWindow->handle(event); };
  hooks.resized = [this] { syncWindowSize(); };
  hooks.uncovered = [this] { presenter.presentAgain = true; };
  hooks.toggleFullscreen = [this] {
    fullscreen = !fullscreen;
    gameWindow->setFullscreen(fullscreen);
    syncWindowSize();
  };
  return hooks;
}

// ---------------------------------------------------------------------------
// The frame

std::optional<MadeLook> Video::Impl::picture(const std::string& file) {
  Picture* picture = canvas.images->get(file, canvas.frame);
  if (!picture) return std::nullopt;
  MadeLook look{0, 0, picture->texture};
  if (picture->pixelWidth > 0 && picture->pixelHeight > 0) {
    const SDL_Rect& v = picture->visible;
    look.visibleX0 = double(v.x) / picture->pixelWidth;
    look.visibleY0 = double(v.y) / picture->pixelHeight;
    look.visibleX1 = double(v.x + v.w) / picture->pixelWidth;
    look.visibleY1 = double(v.y + v.h) / picture->pixelHeight;
  }
  return look;
}

std::optional<MadeLook> Video::Impl::text(const Text& t) {
  TextTexture* rendered = caches.text(t, textTakesPremultiplied(t), engine.content().scale);
  if (!rendered) return std::nullopt;
  return MadeLook{rendered->width / rendered->pixelsPerUnit,
                  rendered->height / rendered->pixelsPerUnit, rendered->texture};
}

// A frame is described first (every drawn object with its state, its look
// and its window pixels), then only the damaged rectangles of the kept frame
// are painted again, each with the clip set to it.
bool Video::Impl::drawFrame(const Group& stage) {
  const ContentArea& area = engine.content();
  if (area.pixelWidth != lastArea.pixelWidth || area.pixelHeight != lastArea.pixelHeight ||
      area.scale != lastArea.scale || area.offsetX != lastArea.offsetX ||
      area.offsetY != lastArea.offsetY || !presenter.drawn || config.fullRedraw) {
    damage.invalidate();
    still.invalidate();
  }
  lastArea = area;
  canvas.images->setPixelsPerUnit(area.scale);
  const bool keptOk = presenter.ensureKeptFrame();
  if (!keptOk) damage.invalidate();  // the back buffer only
  ++canvas.frame;
  const Affine toWindow{area.scale, 0, 0, area.scale, area.offsetX, area.offsetY};
  describeFrame(stage, toWindow, *this, damage, items, &still.part());
  for (const FrameItem& item : items) caches.keepEffectOf(*item.object);
  const PixelRect screen = outputRect();
  std::vector<PixelRect> rects = damage.finishFrame(screen);
  SDL_Texture* kept = presenter.kept();
  // A whole redraw (the reference the redraw check compares with) paints
  // every layer itself.
  const bool composed = still.prepare(screen, !kept && !config.fullRedraw, rects);
  if (rects.empty()) return false;
  if (kept) SDL_SetRenderTarget(canvas.renderer, kept);
  if (composed) {
    still.paint(items, rects);
  } else {
    for (const PixelRect& r : rects) painter.paint(items, r);
  }
  for (const PixelRect& r : rects) damagedPixels += uint64_t(r.area());
  presenter.drawnRects(rects);
  painter.finish();
  if (kept) SDL_SetRenderTarget(canvas.renderer, nullptr);
  presenter.drawn = true;
  return true;
}

PixelRect Video::Impl::outputRect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(canvas.renderer, &w, &h);
  return {0, 0, w, h};
}

// ---------------------------------------------------------------------------
// Video

Video::Video(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<Video> Video::create(Engine& engine, const VideoConfig& config) {
  auto impl = std::make_unique<Impl>(engine, config);
  if (!impl->open()) return nullptr;
  std::unique_ptr<Video> video(new Video(std::move(impl)));
  Impl* self = video->impl_.get();
  engine.renderer = video.get();
  engine.measures().install(
      video.get(),
      [self](const Text& t) {
        return self->canvas.text->measure(t.text(), t.font(), t.fontSize(), t.wrapWidth());
      },
      [self](const std::string& file) {
        self->canvas.images->setPixelsPerUnit(self->engine.content().scale);
        return self->canvas.images->contentSize(file, self->canvas.frame);
      });
  return video;
}

Video::~Video() {
  if (impl_->engine.renderer == this) impl_->engine.renderer = nullptr;
  impl_->engine.measures().uninstall(this);
}

bool Video::pumpEvents() {
  if (impl_->config.headless) return true;
  return impl_->input.pump();
}

void Video::render(const Group& stage) {
  Impl& v = *impl_;
  const ContentArea& area = v.engine.content();
  SDL_Surface* target = v.canvas.target.get();
  if (v.config.headless && (area.pixelWidth != target->w || area.pixelHeight != target->h)) {
    // The frame follows the engine's window size; textures belong to the old renderer.
    v.dropTextures();
    SDL_DestroyRenderer(v.canvas.renderer);
    v.canvas.renderer = nullptr;
    if (!v.openHeadless(area.pixelWidth, area.pixelHeight)) return;
  }
  // A frame where nothing changed is not presented at all.
  if (v.drawFrame(stage) || v.presenter.presentAgain) {
    v.presenter.present();  // the whole frame when the window was uncovered
    v.presenter.presentAgain = false;
  }
  v.caches.sweep();
  v.lastStage = stage.weak_from_this();
}

CapturedImage Video::capture() {
  Impl& v = *impl_;
  SDL_Renderer* renderer = v.canvas.renderer;
  CapturedImage image;
  if (SDL_Surface* s = v.canvas.target.get()) {
    SDL_RenderFlush(renderer);
    image.width = s->w;
    image.height = s->h;
    image.rgba.resize(size_t(s->w) * s->h * 4);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                      image.rgba.data(), s->w * 4);
    return image;
  }
  // The kept frame holds the last picture; without one, a presented frame is
  // gone from the back buffer and is drawn again, unshown.
  if (!v.presenter.kept() || !v.presenter.drawn) {
    if (auto stage = v.lastStage.lock()) {
      v.damage.invalidate();
      v.drawFrame(static_cast<const Group&>(*stage));
    }
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  image.width = w;
  image.height = h;
  image.rgba.resize(size_t(w) * h * 4);
  SDL_Texture* kept = v.presenter.kept();
  if (kept) SDL_SetRenderTarget(renderer, kept);
  int read =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4);
  if (kept) SDL_SetRenderTarget(renderer, nullptr);
  if (read != 0) {
    log::warning("video: cannot read the frame: %s", SDL_GetError());
    return {};
  }
  return image;
}

bool Video::saveCapture(const std::string& path, double quality) {
  size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool jpeg = ext == "jpg" || ext == "jpeg";
  if (!jpeg && ext != "png") {
    log::warning("video: cannot save a capture as .%s", ext.c_str());
    return false;
  }
  CapturedImage image = capture();
  if (image.width <= 0 || image.height <= 0) return false;
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
      image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) return false;
  int result = jpeg ? IMG_SaveJPG(surface.get(), path.c_str(),
                                  int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)))
                    : IMG_SavePNG(surface.get(), path.c_str());
  if (result != 0) log::warning("video: cannot save %s: %s", path.c_str(), IMG_GetError());
  return result == 0;
}

bool Video::preload(const std::string& file) {
  Impl& v = *impl_;
  v.canvas.images->setPixelsPerUnit(v.engine.content().scale);
  return v.canvas.images->preload(file, v.canvas.frame, v.canvas.frame + kPreloadKeepFrames);
}

void Video::decodeAhead(const std::string& file) {
  Impl& v = *impl_;
  v.canvas.images->setPixelsPerUnit(v.engine.content().scale);
  v.canvas.images->decodeAhead(file);
}

bool Video::isDecodedAhead(const std::string& file) const {
  return impl_->canvas.images->isDecodedAhead(file);
}

std::string Video::unusableFontFor(const std::string& face) {
  const TextRenderer* text = impl_->canvas.text.get();
  const std::string file = text ? text->fontFileFor(face) : std::string();
  if (file.empty()) return impl_->config.resourceDir + "/fonts/faces.txt";
  TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
  if (!font) return file;
  TTF_CloseFont(font);
  return {};
}

void Video::releaseUnused() {
  Impl& v = *impl_;
  // Drawn in the last frame or preloaded for later: kept.
  v.canvas.images->dropUnusedSince(v.canvas.frame);
}

uint64_t Video::decodeCount() const {
  return impl_->canvas.images->decodeCount();
}

uint64_t Video::presentCount() const {
  return impl_->presenter.presentCount();
}
uint64_t Video::drawnPixelCount() const {
  return impl_->damagedPixels;
}
uint64_t Video::stillPixelCount() const {
  return impl_->still.composedPixels();
}

bool Video::isHeadless() const {
  return impl_->config.headless;
}
bool Video::isFullscreen() const {
  return impl_->fullscreen;
}
SDL_Window* Video::window() const {
  return impl_->window;
}

void Video::setFullscreen(bool fullscreen) {
  Impl& v = *impl_;
  v.fullscreen = fullscreen;
  if (!v.gameWindow) return;
  v.gameWindow->setFullscreen(fullscreen);
  v.syncWindowSize();
}

}  // namespace engine
