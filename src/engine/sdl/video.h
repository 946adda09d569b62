// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing the display tree with SDL2's renderer: in a resizable window, or
// headless on an off-screen surface (software renderer, no display needed).
// Pictures are cached per file, texts per string/font/size/wrap/alignment,
// and masked, hue-rotated or blurred looks per object until their
// parameters change.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/services.h"

struct SDL_Window;

namespace engine {

struct VideoConfig {
  std::string resourceDir;  // pictures and fonts/ are looked up below it
  bool headless = false;
  int pixelWidth = 1366, pixelHeight = 768;
  std::string title = "Brindlewick HD";
  bool fullscreen = false;
  // Every frame drawn whole instead of only where it changed (the reference
  // the changed-areas drawing is compared with).
  bool fullRedraw = false;
  // A window of pixelWidth x pixelHeight unless this is set: then the largest
  // 16:9 one the display has room for, or the one remembered in windowStateFile.
  bool fitToDisplay = false;
  std::string windowStateFile;  // empty: nothing is remembered
  std::string iconFile;         // a PNG under resourceDir; empty: SDL's own icon
};

class Video : public Renderer {
 public:
  // Opens the window (or the off-screen surface), sets engine.renderer and
  // installs the engine's text measurer and image sizer. nullptr when SDL
  // cannot give a window or a renderer (the reason goes to stderr).
  static std::unique_ptr<Video> create(Engine& engine, const VideoConfig& config);
  ~Video() override;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Window mode: hands pending SDL events to the engine (touches in content
  // units, keys, typed text, resizes, minimise/restore as suspend/resume).
  // False once the window was asked to close. Headless: nothing, true.
  bool pumpEvents();

  void render(const Group& stage) override;
  // Headless: a new off-screen frame of this size, as a resized window would
  // be (the content takes its proportions); a window resizes itself.
  void resizeFrame(int width, int height);
  CapturedImage capture() override;
  bool saveCapture(const std::string& path, double quality = 0.9) override;
  bool preload(const std::string& file) override;
  void decodeAhead(const std::string& file) override;
  bool isDecodedAhead(const std::string& file) const override;
  void releaseUnused() override;
  std::string unusableFontFor(const std::string& face) override;
  // Picture files decoded so far (each is decoded once while it is in use).
  uint64_t decodeCount() const;

  // Frames handed to the screen so far (a frame with nothing new is not).
  uint64_t presentCount() const;
  // Pixels drawn so far, summed over frames (a whole frame counts them all).
  uint64_t drawnPixelCount() const;
  // Pixels of the kept still layers composed again so far (see still_layers.h).
  uint64_t stillPixelCount() const;

  bool isHeadless() const;
  bool isFullscreen() const;
  void setFullscreen(bool fullscreen);
  // The window for dialogs and text input; nullptr when headless.
  SDL_Window* window() const;

 private:
  struct Impl;
  explicit Video(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
