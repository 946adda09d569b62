#include "engine/sdl/video.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "engine/damage_tracker.h"
#include "engine/sdl/image_cache.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/text_renderer.h"
#include "engine/sdl/transformed_blit.h"
#include "engine/sdl/window.h"

namespace engine {
namespace {

// Cached looks that were not drawn for this many frames are let go.
constexpr uint64_t kTextIdleFrames = 120;
constexpr uint64_t kEffectIdleFrames = 120;
constexpr uint64_t kPictureIdleFrames = 1800;
// Decoded pixels stay a little after their texture is made, for the
// premultiplied, masked or filtered looks a first drawing may ask for.
constexpr uint64_t kPixelsIdleFrames = 120;
// A preloaded picture waits this long for the screen that asked for it.
constexpr uint64_t kPreloadKeepFrames = 1800;

// The Video whose measurer and sizer are installed in the engine.
const Video* gInstalled = nullptr;

SDL_Rect toSdl(const PixelRect& r) {
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}
PixelRect fromSdl(const SDL_Rect& r) {
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// outer ∘ inner
Affine compose(const Affine& outer, const Affine& inner) {
  return {outer.a * inner.a + outer.c * inner.b,
          outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,
          outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.tx + outer.c * inner.ty + outer.tx,
          outer.b * inner.tx + outer.d * inner.ty + outer.ty};
}

// translate(x, y) · rotate (clockwise on screen, y down) · scale
Affine localTransformOf(const DisplayObject& o) {
  double rad = o.rotation * std::numbers::pi / 180;
  double c = std::cos(rad), s = std::sin(rad);
  return {c * o.xScale, s * o.xScale, -s * o.yScale, c * o.yScale, o.x, o.y};
}

// An object's own rectangle in its local units, placed by its anchor.
struct Box {
  double x0 = 0, y0 = 0, w = 0, h = 0;
};
Box anchoredBox(const DisplayObject& o, double w, double h) {
  return {-o.anchorX * w, -o.anchorY * h, w, h};
}

SDL_BlendMode sdlBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Multiply:
      return SDL_BLENDMODE_MUL;
    case BlendMode::Add:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Normal:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

Uint8 toByte(double v) {
  return Uint8(std::clamp(std::lround(v * 255), 0L, 255L));
}

// Multiply blending takes premultiplied colours (see premultiply()).
SDL_Color vertexColor(const Color& c, double alpha, BlendMode blend) {
  double a = c.a * alpha;
  double k = blend == BlendMode::Multiply ? a : 1;
  return {toByte(c.r * k), toByte(c.g * k), toByte(c.b * k), toByte(a)};
}

double roundToHalf(double v) {
  return std::round(v * 2) / 2;
}

bool hasHue(const DisplayObject& o) {
  return o.fillEffect.type == FillEffect::Type::HueRotate &&
         std::fmod(std::fabs(roundToHalf(o.fillEffect.angle)), 360.0) != 0;
}
bool hasBlur(const DisplayObject& o) {
  return o.fillEffect.type == FillEffect::Type::Blur && o.fillEffect.blurSize > 0;
}

// The outline of a box with rounded corners, clockwise from the top-left
// corner; `segments` steps per corner (0: sharp corners).
std::vector<std::pair<double, double>> roundedOutline(const Box& box, double radius, int segments) {
  radius = std::clamp(radius, 0.0, std::min(box.w, box.h) / 2);
  const double x1 = box.x0 + box.w, y1 = box.y0 + box.h;
  const double centres[4][2] = {{box.x0 + radius, box.y0 + radius},
                                {x1 - radius, box.y0 + radius},
                                {x1 - radius, y1 - radius},
                                {box.x0 + radius, y1 - radius}};
  std::vector<std::pair<double, double>> points;
  for (int corner = 0; corner < 4; ++corner) {
    double start = std::numbers::pi * (1 + 0.5 * corner);
    for (int i = 0; i <= segments; ++i) {
      double angle = start + (segments ? 0.5 * std::numbers::pi * i / segments : 0);
      points.emplace_back(centres[corner][0] + radius * std::cos(angle),
                          centres[corner][1] + radius * std::sin(angle));
    }
  }
  return points;
}

Box grown(const Box& box, double by) {
  return {box.x0 - by, box.y0 - by, std::max(0.0, box.w + 2 * by), std::max(0.0, box.h + 2 * by)};
}

std::string keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_AC_BACK:
      return "back";
    default:
      break;
  }
  std::string name;
  for (const char* p = SDL_GetKeyName(key); *p; ++p) {
    if (*p != ' ') name += char(std::tolower(static_cast<unsigned char>(*p)));
  }
  return name;
}

// Keys that repeat while held: the ones that edit typed text.
bool repeatsWhileHeld(const std::string& name) {
  return name == "backspace" || name == "delete" || name == "left" || name == "right";
}

struct TextKey {
  std::string text, fontFile;
  int pixels = 0;
  double fontSize = 0, wrapWidth = 0;
  TextAlign align = TextAlign::Left;
  bool premultiplied = false;
  bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
  size_t operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(k.fontFile));
    mix(std::hash<int>()(k.pixels));
    mix(std::hash<double>()(k.fontSize));
    mix(std::hash<double>()(k.wrapWidth));
    mix(size_t(k.align) * 2 + k.premultiplied);
    return h;
  }
};

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  double pixelsPerUnit = 1;
  uint64_t lastUsed = 0;
};

// Everything that decides how an object with a mask or filter looks.
struct EffectKey {
  std::string source;  // picture file, or the text's own key
  SDL_Rect sourceRect{0, 0, 0, 0};
  double hue = 0, blurPixels = 0;
  std::optional<Mask> mask;
  double boxX0 = 0, boxY0 = 0, boxW = 0, boxH = 0;
  bool premultiplied = false;
  bool operator==(const EffectKey& o) const {
    auto sameMask = [](const std::optional<Mask>& a, const std::optional<Mask>& b) {
      if (a.has_value() != b.has_value()) return false;
      return !a || (a->file == b->file && a->x == b->x && a->y == b->y && a->xScale == b->xScale &&
                    a->yScale == b->yScale);
    };
    return source == o.source && SDL_RectEquals(&sourceRect, &o.sourceRect) && hue == o.hue &&
           blurPixels == o.blurPixels && sameMask(mask, o.mask) && boxX0 == o.boxX0 &&
           boxY0 == o.boxY0 && boxW == o.boxW && boxH == o.boxH && premultiplied == o.premultiplied;
  }
};

struct EffectTexture {
  EffectKey key;
  SDL_Texture* texture = nullptr;
  uint64_t lastUsed = 0;
};

// A texture's pixels with premultiplied colours, for drawing it turned or
// scaled. The texture's user data points back at its entry: a new texture
// made where a destroyed one was has none, so a stale entry is never used.
struct TexturePixels {
  SurfacePtr pixels;
  uint64_t firstUsed = 0, lastUsed = 0;
};

}  // namespace

struct Video::Impl {
  Engine& engine;
  VideoConfig config;
  std::unique_ptr<SdlWindow> gameWindow;
  SDL_Window* window = nullptr;  // gameWindow's, for the calls that need SDL's own
  SDL_Renderer* renderer = nullptr;
  SurfacePtr target;  // headless frame
  bool videoStarted = false, ttfStarted = false;
  bool fullscreen = false;
  std::unique_ptr<ImageCache> images;
  std::unique_ptr<TextRenderer> text;
  std::unordered_map<TextKey, TextTexture, TextKeyHash> texts;
  std::unordered_map<const DisplayObject*, EffectTexture> effects;
  std::unordered_map<SDL_Texture*, std::unique_ptr<TexturePixels>> texturePixels;
  std::unordered_map<std::string, bool> reported;
  std::weak_ptr<const DisplayObject> lastStage;
  uint64_t frame = 0;
  uint64_t presents = 0;
  uint64_t damagedPixels = 0;  // drawn again so far, summed over frames
  // The frame kept between presents: a target texture in a window (the
  // back buffer is lost at each present), the off-screen surface headless.
  SDL_Texture* kept = nullptr;
  bool drawn = false;         // the kept frame holds a whole picture
  bool presentAgain = false;  // the window was uncovered: show the kept frame
  bool softwareRenderer = false;
  // Without a real graphics driver the frame is drawn in software into
  // `target` and only its changed rectangles are copied to the window.
  bool presentsBySurface = false;
  std::vector<PixelRect> lastRects;  // drawn in the last frame
  DamageTracker damage;
  ContentArea lastArea;
  // Window state behind suspend/resume.
  bool minimized = false, focused = true, suspendedByUs = false;
  bool mouseDown = false;

  Impl(Engine& e, const VideoConfig& c) : engine(e), config(c), fullscreen(c.fullscreen) {}
  ~Impl();

  bool open();
  bool openWindow();
  bool openHeadless(int width, int height);
  void dropTextures();
  void reportOnce(const std::string& what);
  // Smooth in a window; headless frames stay on the software renderer's
  // fast path of nearest pixels.
  SDL_ScaleMode scaleMode() const {
    return config.headless ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  }

  // ---- Drawing
  struct State {
    Affine toWindow;
    double alpha = 1;
    std::optional<SDL_Rect> clip;
  };
  // One drawn object of the frame, in drawing order.
  struct Item {
    const DisplayObject* object = nullptr;
    State state;
    PixelRect bounds;
  };
  std::vector<Item> items;
  // Draws what changed into the kept frame; false when nothing did.
  bool drawFrame(const Group& stage);
  void collect(const DisplayObject& o, const State& parent, PixelRect& drawnBounds);
  void collectChildren(const Group& g, const State& state, PixelRect& drawnBounds);
  std::optional<SDL_Rect> containerClip(const Container& c, const State& state) const;
  void describe(const DisplayObject& o, const State& state, PixelRect& drawnBounds);
  PixelRect outputRect() const;
  void drawItems(const PixelRect& area);
  void drawItem(const Item& item);
  void setClip(const std::optional<SDL_Rect>& clip);
  std::optional<SDL_Rect> currentClip;
  // The changed area is cleared to black before anything is drawn into it,
  // unless the first thing drawn is an opaque picture covering all of it.
  std::optional<SDL_Rect> pendingClear;
  void clearPending();
  bool coversPending(const SDL_FRect& dst, int w, int h) const;
  bool ensureKeptFrame();
  void presentKept();
  bool softwareOpenGl() const;
  static bool processorOnlyGraphics();
  bool openWindowSurfaceFirst();
  bool presentThroughWindowSurface();
  bool openWindowSurface();
  void drawPicture(const DisplayObject& o, const State& state);
  void drawText(const Text& t, const State& state);
  void drawShape(const DisplayObject& o, const State& state);
  void drawLine(const Line& l, const State& state);
  void drawTexture(SDL_Texture* texture, const SDL_Rect* source, const Box& box, const Affine& m,
                   const Color& tint, double alpha, BlendMode blend, bool opaque = false);
  // An upright rectangle filled or blended straight into the software
  // frame; false where SDL fills it instead.
  bool blendFillOntoTarget(const Box& box, const Affine& m, SDL_Color colour, BlendMode blend);
  // Turned, scaled or mirrored pictures drawn straight into the software
  // frame, exact under any clip; false where SDL draws them instead.
  bool blendOntoTarget(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                       const Affine& m, const Color& tint, double alpha, BlendMode blend);
  // A tinted, fading or multiplied upright copy at its own size, drawn as
  // SDL would but faster; false where SDL draws.
  bool copyModulated(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& dst,
                     const BlitModulation& modulation, BlendMode blend, bool opaque);
  // The texture's pixels: a premultiplied copy once it is drawn in a
  // second frame, read in place before.
  bool readPixels(SDL_Texture* texture, BlitSource& pixels);
  SurfacePtr premultipliedCopy(SDL_Texture* texture);
  // Every texture of texts and looks goes here, so its pixels go too.
  void destroyTexture(SDL_Texture* texture);
  void fillPolygon(const std::vector<std::pair<double, double>>& outline, const Affine& m,
                   SDL_Color color, BlendMode blend);
  void fillRing(const std::vector<std::pair<double, double>>& outer,
                const std::vector<std::pair<double, double>>& inner, const Affine& m,
                SDL_Color color, BlendMode blend);
  void drawTriangles(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                     BlendMode blend);
  void blackLetterbox();
  bool clippedCopiesInexact() const { return softwareRenderer; }
  void sweepCaches();
  TextTexture* textTexture(const Text& t, bool premultiplied);
  SDL_Texture* effectTexture(const DisplayObject& o, EffectKey key,
                             const std::function<SurfacePtr()>& source);

  // ---- Events
  void handleEvent(const SDL_Event& event, bool& keepRunning);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleKey(const SDL_KeyboardEvent& event);
  void wheel(const SDL_MouseWheelEvent& event);
  void touch(TouchEvent::Phase phase, int px, int py);
  void updateSuspension();
  void syncWindowSize();
};

// ---------------------------------------------------------------------------
// Opening and closing

Video::Impl::~Impl() {
  dropTextures();
  if (renderer) SDL_DestroyRenderer(renderer);
  gameWindow.reset();
  target.reset();
  text.reset();  // its fonts close before SDL_ttf stops
  if (ttfStarted) TTF_Quit();
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Video::Impl::dropTextures() {
  if (kept) SDL_DestroyTexture(kept);
  kept = nullptr;
  drawn = false;
  for (auto& [key, entry] : texts) destroyTexture(entry.texture);
  texts.clear();
  for (auto& [object, entry] : effects) destroyTexture(entry.texture);
  effects.clear();
  texturePixels.clear();
  if (images) images->clear();
}

void Video::Impl::reportOnce(const std::string& what) {
  if (!reported[what]) {
    reported[what] = true;
    std::fprintf(stderr, "video: %s\n", what.c_str());
  }
}

bool Video::Impl::open() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "video: cannot start SDL_ttf: %s\n", TTF_GetError());
    return false;
  }
  ttfStarted = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  bool opened =
      config.headless ? openHeadless(config.pixelWidth, config.pixelHeight) : openWindow();
  if (!opened) return false;
  text = std::make_unique<TextRenderer>(FontFaces::load(config.resourceDir + "/fonts"));
  return true;
}

bool Video::Impl::openHeadless(int width, int height) {
  target = newArgbSurface(width, height);
  if (!target) {
    std::fprintf(stderr, "video: no off-screen surface: %s\n", SDL_GetError());
    return false;
  }
  renderer = SDL_CreateSoftwareRenderer(target.get());
  if (!renderer) {
    std::fprintf(stderr, "video: no software renderer: %s\n", SDL_GetError());
    return false;
  }
  softwareRenderer = true;
  if (images) {
    images->useRenderer(renderer);
  } else {
    images = std::make_unique<ImageCache>(renderer, config.resourceDir, scaleMode());
  }
  engine.setWindowPixelSize(width, height);
  return true;
}

namespace {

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

bool Video::Impl::openWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video: cannot start SDL video: %s\n", SDL_GetError());
    return false;
  }
  videoStarted = true;
  // Without a graphics device OpenGL would run on the processor, and loading
  // it alone costs tens of megabytes: the window is opened without it and its
  // own memory is drawn into.
  // A renderer asked for by name (SDL_RENDER_DRIVER) is used as asked.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosenByUser = asked && *asked;
  const bool processorOnly = !chosenByUser && processorOnlyGraphics();
  if (processorOnly) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  const RenderDriverChoice driver = chooseRenderDriver();
  gameWindow = SdlWindow::open(windowOptions(config), driver.windowFlags);
  if (!gameWindow) return false;
  window = gameWindow->get();
  fullscreen = gameWindow->isFullscreen();  // a remembered full screen comes back
  // A window that could not take the driver's flags draws in software rather
  // than being re-created behind our back.
  const Uint32 needed = driver.windowFlags;
  if (processorOnly) openWindowSurfaceFirst();
  if (!renderer && (SDL_GetWindowFlags(window) & needed) == needed) {
    renderer = SDL_CreateRenderer(window, driver.index,
                                  SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "video: no renderer for the window: %s\n", SDL_GetError());
    return false;
  }
  gameWindow->show();
  SDL_RendererInfo info;
  softwareRenderer =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (!chosenByUser) presentThroughWindowSurface();
  images = std::make_unique<ImageCache>(renderer, config.resourceDir, scaleMode());
  // The window may not have the asked-for size (full screen): the content
  // area takes the proportions of the one that opened.
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) {
    engine.fitContentToWindow(w, h);
  }
  return true;
}

void Video::Impl::syncWindowSize() {
  if (presentsBySurface && !openWindowSurface()) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) {
    engine.setWindowPixelSize(w, h);
  }
}

// ---------------------------------------------------------------------------
// The frame

// A frame is described first (every drawn object with its state, its look
// and its window pixels), then only the damaged rectangles of the kept frame
// are drawn again, each with the clip set to it.
bool Video::Impl::drawFrame(const Group& stage) {
  const ContentArea& area = engine.content();
  if (area.pixelWidth != lastArea.pixelWidth || area.pixelHeight != lastArea.pixelHeight ||
      area.scale != lastArea.scale || area.offsetX != lastArea.offsetX ||
      area.offsetY != lastArea.offsetY || !drawn || config.fullRedraw) {
    damage.invalidate();
  }
  lastArea = area;
  images->setPixelsPerUnit(area.scale);
  const bool keptOk = ensureKeptFrame();
  if (!keptOk) damage.invalidate();  // the back buffer only
  ++frame;
  items.clear();
  State root;
  root.toWindow = {area.scale, 0, 0, area.scale, area.offsetX, area.offsetY};
  PixelRect everything;
  collect(stage, root, everything);
  std::vector<PixelRect> rects = damage.finishFrame(outputRect());
  if (rects.empty()) return false;
  if (kept) SDL_SetRenderTarget(renderer, kept);
  for (const PixelRect& r : rects) {
    drawItems(r);
    damagedPixels += uint64_t(r.area());
  }
  lastRects.insert(lastRects.end(), rects.begin(), rects.end());
  setClip(std::nullopt);
  if (kept) SDL_SetRenderTarget(renderer, nullptr);
  drawn = true;
  return true;
}

PixelRect Video::Impl::outputRect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return {0, 0, w, h};
}

bool Video::Impl::ensureKeptFrame() {
  if (config.headless || presentsBySurface) return true;  // the surface keeps itself
  PixelRect out = outputRect();
  int w = 0, h = 0;
  if (kept && SDL_QueryTexture(kept, nullptr, nullptr, &w, &h) == 0 && w == out.x1 && h == out.y1) {
    return true;
  }
  if (kept) SDL_DestroyTexture(kept);
  kept = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out.x1,
                           out.y1);
  drawn = false;
  damage.invalidate();
  if (!kept) {
    reportOnce(std::string("no kept frame, every frame is drawn whole: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_NONE);
  return true;
}

// OpenGL on the processor (llvmpipe and its kin) spends far more on a frame
// than SDL's own software drawing into the window's memory, which can also
// send the screen just the rectangles that changed.
bool Video::Impl::softwareOpenGl() const {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

bool Video::Impl::processorOnlyGraphics() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && *forced != '0') return true;
#ifdef __linux__
  // No render node: Mesa has nothing but its software rasterisers.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored)) {
    if (entry.path().filename().string().starts_with("renderD")) return false;
  }
  return true;
#else
  return false;
#endif
}

bool Video::Impl::openWindowSurfaceFirst() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (openWindowSurface()) return true;
  presentsBySurface = softwareRenderer = false;
  return false;
}

bool Video::Impl::presentThroughWindowSurface() {
  if (!softwareOpenGl()) return false;
  SDL_Renderer* gl = renderer;
  // The window's memory directly, not a texture of another renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_DestroyRenderer(gl);
  renderer = nullptr;
  SDL_GL_UnloadLibrary();  // the processor's OpenGL holds tens of megabytes
  if (openWindowSurface()) return true;
  std::fprintf(stderr, "video: no window surface (%s); drawing with OpenGL\n", SDL_GetError());
  presentsBySurface = false;
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  softwareRenderer = false;
  return false;
}

bool Video::Impl::openWindowSurface() {
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (!screen) return false;
  if (target && renderer && target->w == screen->w && target->h == screen->h) return true;
  if (renderer) {
    dropTextures();
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  target = newArgbSurface(screen->w, screen->h);
  if (target) renderer = SDL_CreateSoftwareRenderer(target.get());
  if (!renderer) return false;
  SDL_SetSurfaceBlendMode(target.get(), SDL_BLENDMODE_NONE);
  if (images) images->useRenderer(renderer);
  softwareRenderer = presentsBySurface = true;
  drawn = false;
  return true;
}

namespace {

// The window's memory usually has the frame's layout with the alpha byte
// unused: rows are copied as they are, which SDL's blit would do pixel by
// pixel through a conversion.
void copyToScreen(SDL_Surface* frame, SDL_Surface* screen, SDL_Rect r) {
  const SDL_PixelFormat* to = screen->format;
  const SDL_PixelFormat* from = frame->format;
  const bool sameLayout = to->BytesPerPixel == 4 && to->Rmask == from->Rmask &&
                          to->Gmask == from->Gmask && to->Bmask == from->Bmask;
  SDL_Rect bounds{0, 0, std::min(frame->w, screen->w), std::min(frame->h, screen->h)};
  if (!sameLayout || SDL_MUSTLOCK(screen)) {
    SDL_Rect at = r;
    SDL_BlitSurface(frame, &r, screen, &at);
    return;
  }
  if (!SDL_IntersectRect(&r, &bounds, &r)) return;
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::memcpy(static_cast<uint8_t*>(screen->pixels) + ptrdiff_t(y) * screen->pitch + r.x * 4,
                static_cast<const uint8_t*>(frame->pixels) + ptrdiff_t(y) * frame->pitch + r.x * 4,
                size_t(r.w) * 4);
  }
}

}  // namespace

void Video::Impl::presentKept() {
  if (presentsBySurface) {
    SDL_RenderFlush(renderer);
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return;
    std::vector<SDL_Rect> rects;
    if (presentAgain || lastRects.empty()) {
      rects.push_back({0, 0, target->w, target->h});
    } else {
      for (const PixelRect& r : lastRects) rects.push_back(toSdl(r));
    }
    for (SDL_Rect& r : rects) copyToScreen(target.get(), screen, r);
    SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
    lastRects.clear();
    ++presents;
    return;
  }
  if (kept) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderCopy(renderer, kept, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
  ++presents;
}

void Video::Impl::setClip(const std::optional<SDL_Rect>& clip) {
  bool same = clip.has_value() == currentClip.has_value() &&
              (!clip || SDL_RectEquals(&*clip, &*currentClip));
  if (same) return;
  SDL_RenderSetClipRect(renderer, clip ? &*clip : nullptr);
  currentClip = clip;
}

void Video::Impl::drawItems(const PixelRect& area) {
  // The renderer's clip is unknown after a change of target: set it anew.
  SDL_Rect whole = toSdl(area);
  SDL_RenderSetClipRect(renderer, &whole);
  currentClip = whole;
  pendingClear = whole;
  for (const Item& item : items) {
    if (!item.bounds.intersects(area)) continue;
    PixelRect clip = item.state.clip ? fromSdl(*item.state.clip).intersection(area) : area;
    if (clip.empty()) continue;
    setClip(toSdl(clip));
    drawItem(item);
  }
  setClip(whole);
  clearPending();
  blackLetterbox();
}

void Video::Impl::clearPending() {
  if (!pendingClear) return;
  const std::optional<SDL_Rect> clip = currentClip;
  SDL_RenderSetClipRect(renderer, &*pendingClear);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &*pendingClear);
  SDL_RenderSetClipRect(renderer, clip ? &*clip : nullptr);
  pendingClear.reset();
}

// Only on the software frame, where a copy lands exactly on the whole
// pixels SDL's software renderer puts it at (it drops the fractions).
bool Video::Impl::coversPending(const SDL_FRect& dst, int w, int h) const {
  if (!pendingClear || !target || !currentClip) return false;
  const SDL_Rect& area = *pendingClear;
  const SDL_Rect& clip = *currentClip;
  const SDL_Rect copy{int(dst.x), int(dst.y), w, h};
  auto contains = [&area](const SDL_Rect& r) {
    return r.x <= area.x && r.y <= area.y && r.x + r.w >= area.x + area.w &&
           r.y + r.h >= area.y + area.h;
  };
  return contains(copy) && contains(clip);
}

void Video::Impl::drawItem(const Item& item) {
  const DisplayObject& o = *item.object;
  // A picture decides for itself whether it covers the cleared area.
  const bool picture =
      o.kind() == Kind::Image || o.kind() == Kind::ImageRect || o.kind() == Kind::Sprite;
  if (!picture) clearPending();
  switch (o.kind()) {
    case Kind::Image:
    case Kind::ImageRect:
    case Kind::Sprite:
      drawPicture(o, item.state);
      break;
    case Kind::Text:
      drawText(static_cast<const Text&>(o), item.state);
      break;
    case Kind::Rect:
    case Kind::RoundedRect:
    case Kind::Circle:
      drawShape(o, item.state);
      break;
    case Kind::Line:
      drawLine(static_cast<const Line&>(o), item.state);
      break;
    case Kind::Group:
    case Kind::Container:
      break;
  }
}

void Video::Impl::blackLetterbox() {
  const ContentArea& area = engine.content();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  int left = int(std::lround(area.offsetX));
  int top = int(std::lround(area.offsetY));
  int right = int(std::lround(area.offsetX + area.width * area.scale));
  int bottom = int(std::lround(area.offsetY + area.height * area.scale));
  SDL_Rect bars[4] = {
      {0, 0, left, h}, {right, 0, w - right, h}, {0, 0, w, top}, {0, bottom, w, h - bottom}};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
}

void Video::Impl::sweepCaches() {
  if (frame % 60 != 0) return;
  std::erase_if(texts, [&](auto& entry) {
    bool idle = entry.second.lastUsed + kTextIdleFrames < frame;
    if (idle) destroyTexture(entry.second.texture);
    return idle;
  });
  std::erase_if(texturePixels,
                [&](auto& entry) { return entry.second->lastUsed + kEffectIdleFrames < frame; });
  std::erase_if(effects, [&](auto& entry) {
    bool idle = entry.second.lastUsed + kEffectIdleFrames < frame;
    if (idle) destroyTexture(entry.second.texture);
    return idle;
  });
  if (frame > kPictureIdleFrames) images->dropUnusedSince(frame - kPictureIdleFrames);
  if (frame > kPixelsIdleFrames) images->dropPixelsUnusedSince(frame - kPixelsIdleFrames);
}

void Video::Impl::collect(const DisplayObject& o, const State& parent, PixelRect& drawnBounds) {
  if (!o.isVisible || o.alpha <= 0) return;
  State state;
  state.toWindow = compose(parent.toWindow, localTransformOf(o));
  state.alpha = parent.alpha * std::min(o.alpha, 1.0);
  state.clip = parent.clip;
  switch (o.kind()) {
    case Kind::Group:
      collectChildren(static_cast<const Group&>(o), state, drawnBounds);
      return;
    case Kind::Container: {
      auto clip = containerClip(static_cast<const Container&>(o), state);
      if (!clip) return;
      state.clip = clip;
      collectChildren(static_cast<const Group&>(o), state, drawnBounds);
      return;
    }
    default:
      describe(o, state, drawnBounds);
      return;
  }
}

void Video::Impl::collectChildren(const Group& g, const State& state, PixelRect& drawnBounds) {
  PixelRect mine;
  std::vector<const DisplayObject*> order;
  order.reserve(g.numChildren());
  for (const ObjectPtr& child : g.children()) {
    order.push_back(child.get());
    collect(*child, state, mine);
  }
  damage.group(g, mine, std::move(order));
  drawnBounds = drawnBounds.united(mine);
}

std::optional<SDL_Rect> Video::Impl::containerClip(const Container& c, const State& state) const {
  Box box = anchoredBox(c, c.width(), c.height());
  const Affine& m = state.toWindow;
  double xs[4], ys[4];
  const double corners[4][2] = {{box.x0, box.y0},
                                {box.x0 + box.w, box.y0},
                                {box.x0, box.y0 + box.h},
                                {box.x0 + box.w, box.y0 + box.h}};
  for (int i = 0; i < 4; ++i) std::tie(xs[i], ys[i]) = m.apply(corners[i][0], corners[i][1]);
  int left = int(std::floor(*std::min_element(xs, xs + 4) + 0.5));
  int top = int(std::floor(*std::min_element(ys, ys + 4) + 0.5));
  int right = int(std::floor(*std::max_element(xs, xs + 4) + 0.5));
  int bottom = int(std::floor(*std::max_element(ys, ys + 4) + 0.5));
  SDL_Rect clip{left, top, right - left, bottom - top};
  if (state.clip && !SDL_IntersectRect(&*state.clip, &clip, &clip)) return std::nullopt;
  if (clip.w <= 0 || clip.h <= 0) return std::nullopt;
  return clip;
}

namespace {

// The window pixels a box may touch under a transform, with a pixel to spare
// for smoothing at the edges.
PixelRect boxPixels(const Box& box, const Affine& m, double grow) {
  const double x0 = box.x0 - grow, y0 = box.y0 - grow;
  const double x1 = box.x0 + box.w + grow, y1 = box.y0 + box.h + grow;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
    auto [px, py] = m.apply(x, y);
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  constexpr double kLimit = 1e8;  // far off screen is off screen
  minX = std::clamp(minX, -kLimit, kLimit), maxX = std::clamp(maxX, -kLimit, kLimit);
  minY = std::clamp(minY, -kLimit, kLimit), maxY = std::clamp(maxY, -kLimit, kLimit);
  return {int(std::floor(minX)) - 1, int(std::floor(minY)) - 1, int(std::ceil(maxX)) + 1,
          int(std::ceil(maxY)) + 1};
}

void addBox(LookDigest& d, const Box& box) {
  d.add(box.x0).add(box.y0).add(box.w).add(box.h);
}

// What every kind's pixels depend on: placement, opacity, clip, blending,
// colour, mask and filter.
void addCommonLook(LookDigest& d, const DisplayObject& o, const Affine& m, double alpha,
                   const std::optional<SDL_Rect>& clip) {
  d.add(int(o.kind())).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty).add(alpha);
  d.add(int(o.blendMode)).add(o.fill.r).add(o.fill.g).add(o.fill.b).add(o.fill.a);
  if (clip) {
    d.add(clip->x).add(clip->y).add(clip->w).add(clip->h);
  } else {
    d.add(-1);
  }
  if (o.mask) {
    d.add(o.mask->file).add(o.mask->x).add(o.mask->y).add(o.mask->xScale).add(o.mask->yScale);
  } else {
    d.add(0);
  }
  d.add(int(o.fillEffect.type)).add(o.fillEffect.angle).add(o.fillEffect.blurSize);
}

}  // namespace

void Video::Impl::describe(const DisplayObject& o, const State& state, PixelRect& drawnBounds) {
  const Affine& m = state.toWindow;
  LookDigest look;
  addCommonLook(look, o, m, state.alpha, state.clip);
  PixelRect bounds;
  switch (o.kind()) {
    case Kind::Image:
    case Kind::ImageRect:
    case Kind::Sprite: {
      const bool isSprite = o.kind() == Kind::Sprite;
      const std::string& file = isSprite ? static_cast<const Sprite&>(o).sheet().file
                                         : static_cast<const Image&>(o).file();
      Picture* picture = images->get(file, frame);
      look.add(file).add(picture ? static_cast<const void*>(picture->texture) : nullptr);
      if (isSprite) {
        const auto& sprite = static_cast<const Sprite&>(o);
        look.add(sprite.sheetFrame()).add(static_cast<const void*>(&sprite.sheet()));
      }
      Box box = anchoredBox(o, o.width(), o.height());
      addBox(look, box);
      if (picture) bounds = boxPixels(box, m, 0);
      break;
    }
    case Kind::Text: {
      const auto& t = static_cast<const Text&>(o);
      const bool filtered = t.mask || hasBlur(t);
      TextTexture* rendered = textTexture(t, t.blendMode == BlendMode::Multiply && !filtered);
      look.add(t.text()).add(t.font()).add(t.fontSize()).add(t.wrapWidth()).add(int(t.align()));
      if (rendered) {
        Box box = anchoredBox(t, rendered->width / rendered->pixelsPerUnit,
                              rendered->height / rendered->pixelsPerUnit);
        addBox(look, box);
        look.add(static_cast<const void*>(rendered->texture));
        bounds = boxPixels(box, m, 0);
      }
      break;
    }
    case Kind::Rect:
    case Kind::RoundedRect:
    case Kind::Circle: {
      Box box = anchoredBox(o, o.width(), o.height());
      double radius = 0;
      if (o.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(o).cornerRadius;
      if (o.kind() == Kind::Circle) radius = static_cast<const Circle&>(o).radius;
      const double stroke = std::max(o.strokeWidth, 0.0);
      addBox(look, box);
      look.add(radius).add(stroke);
      look.add(o.strokeColor.r).add(o.strokeColor.g).add(o.strokeColor.b).add(o.strokeColor.a);
      bounds = boxPixels(box, m, stroke / 2);
      break;
    }
    case Kind::Line: {
      const auto& l = static_cast<const Line&>(o);
      const auto& points = l.points();
      if (points.empty()) break;
      double x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
      for (auto [px, py] : points) {
        look.add(px).add(py);
        x0 = std::min(x0, px), x1 = std::max(x1, px);
        y0 = std::min(y0, py), y1 = std::max(y1, py);
      }
      look.add(l.strokeWidth);
      look.add(l.strokeColor.r).add(l.strokeColor.g).add(l.strokeColor.b).add(l.strokeColor.a);
      // Square caps reach half the width beyond the ends, diagonally √2 times that.
      const double half = (l.strokeWidth > 0 ? l.strokeWidth : 1) / 2;
      bounds = boxPixels({x0, y0, x1 - x0, y1 - y0}, m, half * 1.5);
      break;
    }
    case Kind::Group:
    case Kind::Container:
      return;
  }
  if (state.clip) bounds = bounds.intersection(fromSdl(*state.clip));
  // Looks made for masks and filters stay while their object is on screen.
  if (auto it = effects.find(&o); it != effects.end()) it->second.lastUsed = frame;
  items.push_back({&o, state, bounds});
  damage.object(o, look.value(), bounds);
  drawnBounds = drawnBounds.united(bounds);
}

void Video::Impl::drawTexture(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                              const Affine& m, const Color& tint, double alpha, BlendMode blend,
                              bool opaque) {
  double a = std::clamp(alpha, 0.0, 1.0);
  double k = blend == BlendMode::Multiply ? a : 1;  // premultiplied for multiply
  // An opaque picture drawn fully opaque covers what is below: no blending.
  const bool cover = opaque && blend == BlendMode::Normal && toByte(a) == 255;
  SDL_SetTextureBlendMode(texture, cover ? SDL_BLENDMODE_NONE : sdlBlend(blend));
  SDL_SetTextureColorMod(texture, toByte(tint.r * k), toByte(tint.g * k), toByte(tint.b * k));
  SDL_SetTextureAlphaMod(texture, toByte(a));

  // m = rotation · (sx, sy) (a shear from skewed parents is ignored).
  double sx = std::hypot(m.a, m.b);
  if (sx < 1e-9) return;
  double sy = (m.a * m.d - m.b * m.c) / sx;
  if (std::fabs(sy) < 1e-9) return;
  bool axisAligned = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
  if (axisAligned) {
    // Plain or mirrored, no rotation.
    double xA = m.tx + m.a * box.x0, xB = m.tx + m.a * (box.x0 + box.w);
    double yA = m.ty + m.d * box.y0, yB = m.ty + m.d * (box.y0 + box.h);
    SDL_FRect dst{float(std::min(xA, xB)), float(std::min(yA, yB)), float(std::fabs(xB - xA)),
                  float(std::fabs(yB - yA))};
    int flip = (m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0);
    int sourceW = 0, sourceH = 0;
    if (source) {
      sourceW = source->w, sourceH = source->h;
    } else {
      SDL_QueryTexture(texture, nullptr, nullptr, &sourceW, &sourceH);
    }
    // Within a pixel of its own size a picture is copied pixel for pixel,
    // centred where it would be: sharper, and the fast path everywhere.
    if (std::fabs(dst.w - float(sourceW)) <= 1 && std::fabs(dst.h - float(sourceH)) <= 1) {
      dst.x += (dst.w - float(sourceW)) / 2, dst.y += (dst.h - float(sourceH)) / 2;
      dst.w = float(sourceW), dst.h = float(sourceH);
    }
    const bool scaled = dst.w != float(sourceW) || dst.h != float(sourceH);
    if (cover && !scaled && flip == 0 && coversPending(dst, sourceW, sourceH)) {
      pendingClear.reset();  // the copy writes every pixel of the area
    }
    clearPending();
    if ((scaled || flip != 0) && blendOntoTarget(texture, source, box, m, tint, a, blend)) return;
    const BlitModulation modulation{toByte(tint.r * k), toByte(tint.g * k), toByte(tint.b * k),
                                    toByte(a)};
    if (!scaled && flip == 0 && !cover &&
        copyModulated(texture, source, dst, modulation, blend, opaque)) {
      return;
    }
    if (flip == 0 && scaled && clippedCopiesInexact()) {
      // The software renderer samples a clipped, scaled copy from a shifted
      // start, so a frame drawn in pieces would not match one drawn whole;
      // its turned path scales first and clips after. Turned half a turn
      // and mirrored both ways, the picture comes out upright.
      SDL_RenderCopyExF(renderer, texture, source, &dst, 180, nullptr,
                        SDL_RendererFlip(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
    } else if (flip == 0) {
      SDL_RenderCopyF(renderer, texture, source, &dst);
    } else {
      SDL_RenderCopyExF(renderer, texture, source, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
    return;
  }
  clearPending();
  if (blendOntoTarget(texture, source, box, m, tint, a, blend)) return;
  double yA = sy * box.y0, yB = sy * (box.y0 + box.h);
  double minX = sx * box.x0, minY = std::min(yA, yB);
  SDL_FRect dst{float(m.tx + minX), float(m.ty + minY), float(sx * box.w),
                float(std::fabs(sy) * box.h)};
  SDL_FPoint centre{float(-minX), float(-minY)};
  double degrees = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  SDL_RenderCopyExF(renderer, texture, source, &dst, degrees, &centre,
                    sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

bool Video::Impl::blendOntoTarget(SDL_Texture* texture, const SDL_Rect* source, const Box& box,
                                  const Affine& m, const Color& tint, double alpha,
                                  BlendMode blend) {
  if (!target || blend != BlendMode::Normal) return false;
  BlitSource from;
  if (!readPixels(texture, from)) return false;
  SDL_Rect part = source ? *source : SDL_Rect{0, 0, from.width, from.height};
  SDL_Rect all{0, 0, from.width, from.height};
  if (!SDL_IntersectRect(&part, &all, &part)) return true;  // nothing of it to draw
  SDL_RenderFlush(renderer);                                // what was asked before lands first
  from.pixels += ptrdiff_t(part.y) * from.pitchPixels + part.x;
  from.width = part.w, from.height = part.h;
  // Source pixels to local units (the box), then on to the window.
  const double kx = box.w / part.w, ky = box.h / part.h;
  const Affine toTarget{m.a * kx,
                        m.b * kx,
                        m.c * ky,
                        m.d * ky,
                        m.a * box.x0 + m.c * box.y0 + m.tx,
                        m.b * box.x0 + m.d * box.y0 + m.ty};
  BlitModulation modulation{toByte(tint.r), toByte(tint.g), toByte(tint.b), toByte(alpha)};
  SDL_Rect clip = currentClip.value_or(SDL_Rect{0, 0, target->w, target->h});
  blendTransformed(
      target.get(), clip, from, toTarget, modulation,
      scaleMode() == SDL_ScaleModeNearest ? BlitSampling::Nearest : BlitSampling::Bilinear);
  return true;
}

bool Video::Impl::copyModulated(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& dst,
                                const BlitModulation& modulation, BlendMode blend, bool opaque) {
  const bool plain =
      modulation.r == 255 && modulation.g == 255 && modulation.b == 255 && modulation.a == 255;
  // Without a tint SDL's own normal blend of a plain copy is faster than ours.
  if (!target || blend == BlendMode::Add || (blend == BlendMode::Normal && plain)) return false;
  std::optional<BlitSource> pixels = pixelsInPlace(texture);
  if (!pixels) return false;
  SDL_Rect part = source ? *source : SDL_Rect{0, 0, pixels->width, pixels->height};
  SDL_Rect all{0, 0, pixels->width, pixels->height};
  if (!SDL_IntersectRect(&part, &all, &part)) return true;
  SDL_RenderFlush(renderer);
  BlitSource from = *pixels;
  from.pixels += ptrdiff_t(part.y) * from.pitchPixels + part.x;
  from.width = part.w, from.height = part.h;
  from.opaque = opaque;
  // Where SDL's software renderer puts a copy: the corner cut to whole pixels.
  SDL_Rect clip = currentClip.value_or(SDL_Rect{0, 0, target->w, target->h});
  blendModulatedCopy(target.get(), clip, from, int(dst.x), int(dst.y), modulation,
                     blend == BlendMode::Multiply);
  return true;
}

bool Video::Impl::readPixels(SDL_Texture* texture, BlitSource& pixels) {
  auto it = texturePixels.find(texture);
  if (it == texturePixels.end() || SDL_GetTextureUserData(texture) != it->second.get()) {
    auto entry = std::make_unique<TexturePixels>();
    entry->firstUsed = frame;
    SDL_SetTextureUserData(texture, entry.get());
    it = texturePixels.insert_or_assign(texture, std::move(entry)).first;
  }
  TexturePixels& entry = *it->second;
  entry.lastUsed = frame;
  if (!entry.pixels && entry.firstUsed != frame) entry.pixels = premultipliedCopy(texture);
  if (SDL_Surface* copy = entry.pixels.get()) {
    pixels = {static_cast<const uint32_t*>(copy->pixels), copy->pitch / 4, copy->w, copy->h, true};
    return true;
  }
  // A texture drawn in one frame only (a look remade every frame) is read
  // in place.
  std::optional<BlitSource> inPlace = pixelsInPlace(texture);
  if (!inPlace) return false;
  pixels = *inPlace;
  return true;
}

// A software renderer's streaming texture is its surface: locked and
// unlocked at once, its pixels stay where they are.
SurfacePtr Video::Impl::premultipliedCopy(SDL_Texture* texture) {
  SurfacePtr copy = copyOfPixelsInPlace(texture);
  if (copy) premultiply(copy.get());
  return copy;
}

void Video::Impl::destroyTexture(SDL_Texture* texture) {
  texturePixels.erase(texture);
  SDL_DestroyTexture(texture);
}

SDL_Texture* Video::Impl::effectTexture(const DisplayObject& o, EffectKey key,
                                        const std::function<SurfacePtr()>& source) {
  auto it = effects.find(&o);
  if (it != effects.end() && it->second.key == key) {
    it->second.lastUsed = frame;
    return it->second.texture;
  }
  SurfacePtr pixels = source();
  SDL_Surface* mask = nullptr;
  if (pixels && key.mask) {
    mask = images->surface(key.mask->file, frame);
    if (!mask) pixels.reset();  // a missing mask hides everything
  }
  SDL_Texture* texture = nullptr;
  if (pixels) {
    if (key.hue != 0) hueRotate(pixels.get(), key.hue);
    if (key.blurPixels > 0) gaussianBlur(pixels.get(), key.blurPixels);
    if (mask) {
      // The mask's centre sits at the object's centre moved by the offset.
      auto [mw, mh] = images->surfaceContentSize(key.mask->file);
      double spanU = mw * key.mask->xScale, spanV = mh * key.mask->yScale;
      double cx = key.boxX0 + key.boxW / 2 + key.mask->x;
      double cy = key.boxY0 + key.boxH / 2 + key.mask->y;
      MaskPlacement placement;
      if (std::fabs(spanU) > 1e-9 && std::fabs(spanV) > 1e-9) {
        placement.uScale = key.boxW / pixels->w * mask->w / spanU;
        placement.uOffset = (key.boxX0 - cx) / spanU * mask->w + mask->w / 2.0;
        placement.vScale = key.boxH / pixels->h * mask->h / spanV;
        placement.vOffset = (key.boxY0 - cy) / spanV * mask->h + mask->h / 2.0;
      } else {
        placement.uScale = 0, placement.uOffset = -1;  // a mask of no size hides all
      }
      applyMask(pixels.get(), mask, placement);
    }
    if (key.premultiplied) premultiply(pixels.get());
    texture = makeTexture(renderer, pixels.get(), scaleMode());
  }
  if (it != effects.end()) {
    if (it->second.texture) destroyTexture(it->second.texture);
    it->second = {std::move(key), texture, frame};
  } else {
    effects.emplace(&o, EffectTexture{std::move(key), texture, frame});
  }
  return texture;
}

void Video::Impl::drawPicture(const DisplayObject& o, const State& state) {
  const bool isSprite = o.kind() == Kind::Sprite;
  const std::string& file =
      isSprite ? static_cast<const Sprite&>(o).sheet().file : static_cast<const Image&>(o).file();
  Picture* picture = images->get(file, frame);
  if (!picture) return;

  SDL_Rect source{0, 0, picture->pixelWidth, picture->pixelHeight};
  if (isSprite) {
    const auto& sprite = static_cast<const Sprite&>(o);
    const SpriteSheet& sheet = sprite.sheet();
    int index = sprite.sheetFrame();
    if (index < 1 || size_t(index) > sheet.frames.size()) return;
    const SpriteFrame& f = sheet.frames[size_t(index) - 1];
    // Frames are in the plain sheet's units; the file may hold more pixels.
    double across = sheet.sheetContentWidth > 0 ? sheet.sheetContentWidth : picture->contentWidth;
    double down = sheet.sheetContentHeight > 0 ? sheet.sheetContentHeight : picture->contentHeight;
    double kx = picture->pixelWidth / across, ky = picture->pixelHeight / down;
    source = {int(std::lround(f.x * kx)), int(std::lround(f.y * ky)),
              int(std::lround(f.width * kx)), int(std::lround(f.height * ky))};
  }
  Box box = anchoredBox(o, o.width(), o.height());
  double alpha = state.alpha * o.fill.a;
  const bool multiply = o.blendMode == BlendMode::Multiply;

  if (o.mask || hasHue(o) || hasBlur(o)) {
    EffectKey key;
    key.source = file;
    key.sourceRect = source;
    key.hue = hasHue(o) ? roundToHalf(o.fillEffect.angle) : 0;
    key.blurPixels = hasBlur(o) && box.w > 0 ? o.fillEffect.blurSize * source.w / box.w : 0;
    key.mask = o.mask;
    key.boxX0 = box.x0, key.boxY0 = box.y0, key.boxW = box.w, key.boxH = box.h;
    key.premultiplied = multiply;
    SDL_Texture* texture = effectTexture(o, key, [&]() -> SurfacePtr {
      SDL_Surface* pixels = images->surface(file, frame);
      return pixels ? cropArgb(pixels, source) : nullptr;
    });
    if (texture) drawTexture(texture, nullptr, box, state.toWindow, o.fill, alpha, o.blendMode);
    return;
  }
  SDL_Texture* texture = multiply ? images->premultiplied(file, *picture) : picture->texture;
  if (!texture) return;
  drawTexture(texture, isSprite ? &source : nullptr, box, state.toWindow, o.fill, alpha,
              o.blendMode, picture->opaque);
}

TextTexture* Video::Impl::textTexture(const Text& t, bool premultiplied) {
  const ContentArea& area = engine.content();
  TextKey key{t.text(),
              text->fontFileFor(t.font()),
              std::max(1, int(std::lround(t.fontSize() * area.scale))),
              t.fontSize(),
              t.wrapWidth(),
              t.align(),
              premultiplied};
  auto it = texts.find(key);
  if (it == texts.end()) {
    TextRenderer::Rendered rendered =
        text->render(t.text(), t.font(), t.fontSize(), t.wrapWidth(), t.align(), area.scale);
    TextTexture entry;
    if (rendered.surface) {
      if (premultiplied) premultiply(rendered.surface.get());
      entry.texture = makeTexture(renderer, rendered.surface.get(), scaleMode());
      entry.width = rendered.surface->w;
      entry.height = rendered.surface->h;
      entry.pixelsPerUnit = rendered.pixelsPerUnit;
    }
    it = texts.emplace(std::move(key), entry).first;
  }
  it->second.lastUsed = frame;
  return it->second.texture ? &it->second : nullptr;
}

void Video::Impl::drawText(const Text& t, const State& state) {
  const bool multiply = t.blendMode == BlendMode::Multiply;
  const bool filtered = t.mask || hasBlur(t);
  TextTexture* rendered = textTexture(t, multiply && !filtered);
  if (!rendered) return;
  // Anchored on the rendered size, so the anchor point stays exact.
  double w = rendered->width / rendered->pixelsPerUnit;
  double h = rendered->height / rendered->pixelsPerUnit;
  Box box = anchoredBox(t, w, h);
  // The text is white, so rotating the fill's hue is the same as the picture's.
  Color tint = hasHue(t) ? hueRotate(t.fill, roundToHalf(t.fillEffect.angle)) : t.fill;
  double alpha = state.alpha * t.fill.a;
  SDL_Texture* texture = rendered->texture;
  if (filtered) {
    EffectKey key;
    key.source = "text:" + t.font() + ":" + std::to_string(t.fontSize()) + ":" +
                 std::to_string(t.wrapWidth()) + ":" + std::to_string(int(t.align())) + ":" +
                 t.text();
    key.sourceRect = {0, 0, rendered->width, rendered->height};
    key.blurPixels = hasBlur(t) ? t.fillEffect.blurSize * rendered->pixelsPerUnit : 0;
    key.mask = t.mask;
    key.boxX0 = box.x0, key.boxY0 = box.y0, key.boxW = box.w, key.boxH = box.h;
    key.premultiplied = multiply;
    const ContentArea& area = engine.content();
    texture = effectTexture(t, key, [&]() {
      return text->render(t.text(), t.font(), t.fontSize(), t.wrapWidth(), t.align(), area.scale)
          .surface;
    });
    if (!texture) return;
  }
  drawTexture(texture, nullptr, box, state.toWindow, tint, alpha, t.blendMode);
}

void Video::Impl::drawTriangles(const std::vector<SDL_Vertex>& vertices,
                                const std::vector<int>& indices, BlendMode blend) {
  SDL_SetRenderDrawBlendMode(renderer, sdlBlend(blend));
  if (blend == BlendMode::Normal) {
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(),
                       int(indices.size()));
    return;
  }
  // The software renderer fills two triangles that form an upright rectangle
  // as one rectangle with plain blending; one triangle at a time keeps the mode.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), &indices[i], 3);
  }
}

void Video::Impl::fillPolygon(const std::vector<std::pair<double, double>>& outline,
                              const Affine& m, SDL_Color color, BlendMode blend) {
  // A fan from the first point: the outlines here are all convex.
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(outline.size());
  for (const auto& [x, y] : outline) {
    auto [px, py] = m.apply(x, y);
    vertices.push_back({{float(px), float(py)}, color, {0, 0}});
  }
  std::vector<int> indices;
  for (int i = 1; i + 1 < int(vertices.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  drawTriangles(vertices, indices, blend);
}

void Video::Impl::fillRing(const std::vector<std::pair<double, double>>& outer,
                           const std::vector<std::pair<double, double>>& inner, const Affine& m,
                           SDL_Color color, BlendMode blend) {
  std::vector<SDL_Vertex> vertices;
  for (const auto* outline : {&outer, &inner}) {
    for (const auto& [x, y] : *outline) {
      auto [px, py] = m.apply(x, y);
      vertices.push_back({{float(px), float(py)}, color, {0, 0}});
    }
  }
  const int n = int(outer.size());
  std::vector<int> indices;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    indices.insert(indices.end(), {i, j, n + i, j, n + j, n + i});
  }
  drawTriangles(vertices, indices, blend);
}

// A translucent upright rectangle (a veil, the touch shield) on the software
// frame: the rectangle SDL's software renderer would fill (it drops the
// fractions of position and size), blended in one pass instead of through
// its generic per-pixel blend.
bool Video::Impl::blendFillOntoTarget(const Box& box, const Affine& m, SDL_Color colour,
                                      BlendMode blend) {
  if (!target || blend != BlendMode::Normal) return false;
  if (std::fabs(m.b) > 1e-9 || std::fabs(m.c) > 1e-9) return false;
  auto [xA, yA] = m.apply(box.x0, box.y0);
  auto [xB, yB] = m.apply(box.x0 + box.w, box.y0 + box.h);
  const float x = float(std::min(xA, xB)), y = float(std::min(yA, yB));
  const float w = float(std::fabs(xB - xA)), h = float(std::fabs(yB - yA));
  const SDL_Rect rect{int(x), int(y), std::max(int(w), 1), std::max(int(h), 1)};
  SDL_RenderFlush(renderer);  // what was asked before lands first
  const SDL_Rect clip = currentClip.value_or(SDL_Rect{0, 0, target->w, target->h});
  if (colour.a == 255) {
    const SDL_Rect whole{0, 0, target->w, target->h};
    // Opaque: the rectangle's pixels are simply replaced (the black that
    // ends the intro covers the whole window).
    SDL_Rect inside;
    if (SDL_IntersectRect(&clip, &rect, &inside) && SDL_IntersectRect(&inside, &whole, &inside)) {
      const Uint32 pixel = SDL_MapRGBA(target->format, colour.r, colour.g, colour.b, colour.a);
      for (int y = inside.y; y < inside.y + inside.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(target->pixels) +
                                              ptrdiff_t(y) * target->pitch);
        std::fill_n(row + inside.x, inside.w, pixel);
      }
    }
    return true;
  }
  blendFill(target.get(), clip, rect, colour);
  return true;
}

void Video::Impl::drawShape(const DisplayObject& o, const State& state) {
  Box box = anchoredBox(o, o.width(), o.height());
  double radius = 0;
  if (o.kind() == Kind::RoundedRect) radius = static_cast<const RoundedRect&>(o).cornerRadius;
  if (o.kind() == Kind::Circle) radius = static_cast<const Circle&>(o).radius;
  const Affine& m = state.toWindow;
  const double unitPixels = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  const double stroke = std::max(o.strokeWidth, 0.0);
  const double outerRadius = radius + stroke / 2;
  int segments =
      outerRadius > 0 ? std::clamp(int(std::ceil(outerRadius * unitPixels / 3)), 2, 32) : 0;
  if (o.mask || hasBlur(o)) reportOnce("shapes are drawn without their mask or blur");

  Color fill = hasHue(o) ? hueRotate(o.fill, roundToHalf(o.fillEffect.angle)) : o.fill;
  if (fill.a * state.alpha > 0) {
    const SDL_Color colour = vertexColor(fill, state.alpha, o.blendMode);
    if (radius > 0 || !blendFillOntoTarget(box, m, colour, o.blendMode)) {
      fillPolygon(roundedOutline(box, radius, segments), m, colour, o.blendMode);
    }
  }
  if (stroke > 0 && o.strokeColor.a * state.alpha > 0) {
    Box outerBox = grown(box, stroke / 2), innerBox = grown(box, -stroke / 2);
    fillRing(roundedOutline(outerBox, outerRadius, segments),
             roundedOutline(innerBox, std::max(0.0, radius - stroke / 2), segments), m,
             vertexColor(o.strokeColor, state.alpha, o.blendMode), o.blendMode);
  }
}

void Video::Impl::drawLine(const Line& l, const State& state) {
  const auto& points = l.points();
  if (points.size() < 2 || l.strokeColor.a * state.alpha <= 0) return;
  const double half = (l.strokeWidth > 0 ? l.strokeWidth : 1) / 2;
  SDL_Color color = vertexColor(l.strokeColor, state.alpha, l.blendMode);
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    auto [x1, y1] = points[i];
    auto [x2, y2] = points[i + 1];
    double len = std::hypot(x2 - x1, y2 - y1);
    if (len <= 0) continue;
    // Square caps of half the width cover the joins between segments.
    double ux = (x2 - x1) / len * half, uy = (y2 - y1) / len * half;
    const double corners[4][2] = {{x1 - ux - uy, y1 - uy + ux},
                                  {x2 + ux - uy, y2 + uy + ux},
                                  {x2 + ux + uy, y2 + uy - ux},
                                  {x1 - ux + uy, y1 - uy - ux}};
    int base = int(vertices.size());
    for (const auto& c : corners) {
      auto [px, py] = state.toWindow.apply(c[0], c[1]);
      vertices.push_back({{float(px), float(py)}, color, {0, 0}});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (!vertices.empty()) drawTriangles(vertices, indices, l.blendMode);
}

// ---------------------------------------------------------------------------
// Events

void Video::Impl::touch(TouchEvent::Phase phase, int px, int py) {
  auto [cx, cy] = engine.content().windowToContent(px, py);
  engine.injectTouch(phase, cx, cy);
}

void Video::Impl::updateSuspension() {
  bool away = minimized || !focused;
  if (away && !suspendedByUs) {
    suspendedByUs = true;
    engine.suspend();
  } else if (!away && suspendedByUs) {
    suspendedByUs = false;
    engine.resume();
  }
}

void Video::Impl::handleWindowEvent(const SDL_WindowEvent& event) {
  gameWindow->handle(event);
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      syncWindowSize();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presentAgain = true;  // the screen lost what was shown
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused = true;
      break;
    default:
      return;
  }
  updateSuspension();
}

void Video::Impl::handleKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const bool down = event.type == SDL_KEYDOWN;
  const bool toggle = key == SDLK_F11 || (key == SDLK_RETURN && (event.keysym.mod & KMOD_ALT));
  if (toggle) {
    if (down && !event.repeat) {
      fullscreen = !fullscreen;
      gameWindow->setFullscreen(fullscreen);
      syncWindowSize();
    }
    return;
  }
  KeyEvent pressed;
  pressed.name = keyName(key);
  if (pressed.name.empty() || (event.repeat && !repeatsWhileHeld(pressed.name))) return;
  pressed.down = down;
  pressed.ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  pressed.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  pressed.alt = (event.keysym.mod & KMOD_ALT) != 0;
  engine.injectKey(std::move(pressed));
}

void Video::Impl::wheel(const SDL_MouseWheelEvent& event) {
  int notches = event.y;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  const char* name = notches > 0 ? kWheelUpKey : kWheelDownKey;
  for (int i = 0; i < std::abs(notches); ++i) {
    engine.injectKey(name, true);
    engine.injectKey(name, false);
  }
}

void Video::Impl::handleEvent(const SDL_Event& event, bool& keepRunning) {
  switch (event.type) {
    case SDL_QUIT:
      keepRunning = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      mouseDown = true;
      touch(TouchEvent::Phase::Began, event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION: {
      auto [cx, cy] = engine.content().windowToContent(event.motion.x, event.motion.y);
      engine.injectPointerMove(cx, cy);
      if (mouseDown) touch(TouchEvent::Phase::Moved, event.motion.x, event.motion.y);
      break;
    }
    case SDL_MOUSEWHEEL:
      wheel(event.wheel);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
      mouseDown = false;
      touch(TouchEvent::Phase::Ended, event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      engine.injectText(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    default:
      break;
  }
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
  setTextMeasurer([self](const Text& t) {
    return self->text->measure(t.text(), t.font(), t.fontSize(), t.wrapWidth());
  });
  setImageSizer([self](const std::string& file) {
    self->images->setPixelsPerUnit(self->engine.content().scale);
    return self->images->contentSize(file, self->frame);
  });
  gInstalled = video.get();
  return video;
}

Video::~Video() {
  if (impl_->engine.renderer == this) impl_->engine.renderer = nullptr;
  if (gInstalled == this) {
    setTextMeasurer({});
    setImageSizer({});
    gInstalled = nullptr;
  }
}

bool Video::pumpEvents() {
  if (impl_->config.headless) return true;
  bool keepRunning = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) impl_->handleEvent(event, keepRunning);
  return keepRunning;
}

void Video::render(const Group& stage) {
  Impl& v = *impl_;
  const ContentArea& area = v.engine.content();
  if (v.config.headless && (area.pixelWidth != v.target->w || area.pixelHeight != v.target->h)) {
    // The frame follows the engine's window size; textures belong to the old renderer.
    v.dropTextures();
    SDL_DestroyRenderer(v.renderer);
    v.renderer = nullptr;
    if (!v.openHeadless(area.pixelWidth, area.pixelHeight)) return;
  }
  // A frame where nothing changed is not presented at all.
  if (v.drawFrame(stage) || v.presentAgain) {
    v.presentKept();  // the whole frame when the window was uncovered
    v.presentAgain = false;
  }
  v.sweepCaches();
  v.lastStage = stage.weak_from_this();
}

CapturedImage Video::capture() {
  Impl& v = *impl_;
  CapturedImage image;
  if (v.target) {
    SDL_RenderFlush(v.renderer);
    SDL_Surface* s = v.target.get();
    image.width = s->w;
    image.height = s->h;
    image.rgba.resize(size_t(s->w) * s->h * 4);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                      image.rgba.data(), s->w * 4);
    return image;
  }
  // The kept frame holds the last picture; without one, a presented frame is
  // gone from the back buffer and is drawn again, unshown.
  if (!v.kept || !v.drawn) {
    if (auto stage = v.lastStage.lock()) {
      v.damage.invalidate();
      v.drawFrame(static_cast<const Group&>(*stage));
    }
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(v.renderer, &w, &h);
  image.width = w;
  image.height = h;
  image.rgba.resize(size_t(w) * h * 4);
  if (v.kept) SDL_SetRenderTarget(v.renderer, v.kept);
  int read =
      SDL_RenderReadPixels(v.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4);
  if (v.kept) SDL_SetRenderTarget(v.renderer, nullptr);
  if (read != 0) {
    std::fprintf(stderr, "video: cannot read the frame: %s\n", SDL_GetError());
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
    std::fprintf(stderr, "video: cannot save a capture as .%s\n", ext.c_str());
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
  if (result != 0)
    std::fprintf(stderr, "video: cannot save %s: %s\n", path.c_str(), IMG_GetError());
  return result == 0;
}

bool Video::preload(const std::string& file) {
  Impl& v = *impl_;
  v.images->setPixelsPerUnit(v.engine.content().scale);
  return v.images->preload(file, v.frame, v.frame + kPreloadKeepFrames);
}

void Video::decodeAhead(const std::string& file) {
  Impl& v = *impl_;
  v.images->setPixelsPerUnit(v.engine.content().scale);
  v.images->decodeAhead(file);
}

bool Video::isDecodedAhead(const std::string& file) const {
  return impl_->images->isDecodedAhead(file);
}

std::string Video::unusableFontFor(const std::string& face) {
  const std::string file = impl_->text ? impl_->text->fontFileFor(face) : std::string();
  if (file.empty()) return impl_->config.resourceDir + "/fonts/faces.txt";
  TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
  if (!font) return file;
  TTF_CloseFont(font);
  return {};
}

void Video::releaseUnused() {
  Impl& v = *impl_;
  // Drawn in the last frame or preloaded for later: kept.
  v.images->dropUnusedSince(v.frame);
}

uint64_t Video::decodeCount() const {
  return impl_->images->decodeCount();
}

uint64_t Video::presentCount() const {
  return impl_->presents;
}
uint64_t Video::drawnPixelCount() const {
  return impl_->damagedPixels;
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
