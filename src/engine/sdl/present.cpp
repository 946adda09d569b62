// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/present.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/sdl/sdl_values.h"

namespace engine {

namespace {

PixelRect outputRect(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return {0, 0, w, h};
}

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

bool Presenter::ensureKeptFrame() {
  if (canvas_.headless || presentsBySurface_) return true;  // the surface keeps itself
  SDL_Renderer* renderer = canvas_.renderer;
  PixelRect out = outputRect(renderer);
  int w = 0, h = 0;
  if (kept_ && SDL_QueryTexture(kept_, nullptr, nullptr, &w, &h) == 0 && w == out.x1 &&
      h == out.y1) {
    return true;
  }
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out.x1,
                            out.y1);
  drawn = false;
  damage_.invalidate();
  if (!kept_) {
    canvas_.reportOnce(std::string("no kept frame, every frame is drawn whole: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
  return true;
}

void Presenter::dropKept() {
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = nullptr;
  drawn = false;
}

// OpenGL on the processor (llvmpipe and its kin) spends far more on a frame
// than SDL's own software drawing into the window's memory, which can also
// send the screen just the rectangles that changed.
bool Presenter::softwareOpenGl() const {
  SDL_RendererInfo info;
  if (!canvas_.renderer || SDL_GetRendererInfo(canvas_.renderer, &info) != 0) return false;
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

bool Presenter::processorOnlyGraphics() {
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

bool Presenter::openWindowSurfaceFirst() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (openWindowSurface()) return true;
  presentsBySurface_ = canvas_.softwareRenderer = false;
  return false;
}

bool Presenter::presentThroughWindowSurface() {
  if (!softwareOpenGl()) return false;
  SDL_Renderer* gl = canvas_.renderer;
  // The window's memory directly, not a texture of another renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_DestroyRenderer(gl);
  canvas_.renderer = nullptr;
  SDL_GL_UnloadLibrary();  // the processor's OpenGL holds tens of megabytes
  if (openWindowSurface()) return true;
  log::info("video: no window surface (%s); drawing with OpenGL", SDL_GetError());
  presentsBySurface_ = false;
  canvas_.renderer =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  canvas_.softwareRenderer = false;
  return false;
}

bool Presenter::openWindowSurface() {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return false;
  SurfacePtr& target = canvas_.target;
  if (target && canvas_.renderer && target->w == screen->w && target->h == screen->h) return true;
  if (canvas_.renderer) {
    dropTextures_();
    SDL_DestroyRenderer(canvas_.renderer);
    canvas_.renderer = nullptr;
  }
  target = newArgbSurface(screen->w, screen->h);
  if (target) canvas_.renderer = SDL_CreateSoftwareRenderer(target.get());
  if (!canvas_.renderer) return false;
  SDL_SetSurfaceBlendMode(target.get(), SDL_BLENDMODE_NONE);
  if (canvas_.images) canvas_.images->useRenderer(canvas_.renderer);
  canvas_.softwareRenderer = presentsBySurface_ = true;
  drawn = false;
  return true;
}

void Presenter::drawnRects(const std::vector<PixelRect>& rects) {
  lastRects_.insert(lastRects_.end(), rects.begin(), rects.end());
}

void Presenter::present() {
  SDL_Renderer* renderer = canvas_.renderer;
  if (presentsBySurface_) {
    SDL_RenderFlush(renderer);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    SDL_Surface* target = canvas_.target.get();
    std::vector<SDL_Rect> rects;
    if (presentAgain || lastRects_.empty()) {
      rects.push_back({0, 0, target->w, target->h});
    } else {
      for (const PixelRect& r : lastRects_) rects.push_back(toSdl(r));
    }
    for (SDL_Rect& r : rects) copyToScreen(target, screen, r);
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    lastRects_.clear();
    ++presents_;
    return;
  }
  if (kept_) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderCopy(renderer, kept_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
  ++presents_;
}

}  // namespace engine
