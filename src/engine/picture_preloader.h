// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures loaded ahead of the screen that will draw them, so that the frame
// that builds the screen finds them ready instead of decoding them all at
// once. Files decode in the background, a few at a time in their order (each
// decoding starts a thread, and a long list started at once would stall the
// frame that asks for it); each frame takes at most one finished file in (its
// texture is made) and starts the next, never waiting for one still being
// decoded. While the preloader lives the files stay loaded: they are taken in
// again every so many frames, before the cache would let unused pictures go.
// Works through the engine's renderer; without one it does nothing. Stops
// when destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Engine;

class PicturePreloader {
 public:
  PicturePreloader(Engine& engine, std::vector<std::string> files);
  ~PicturePreloader();
  PicturePreloader(const PicturePreloader&) = delete;
  PicturePreloader& operator=(const PicturePreloader&) = delete;

  bool isDone() const { return next_ >= files_.size(); }

  // Fewer than the frames the renderer keeps a preloaded picture undrawn.
  // Counted in frames as the renderer counts them: a still screen that
  // sleeps ages no picture, and nothing wakes it to take them in again.
  static constexpr uint64_t kKeepAliveFrames = 1200;
  // Enough to have the next file ready each frame: a decoding takes a few
  // milliseconds.
  static constexpr size_t kDecodingAtOnce = 4;

 private:
  void start();
  void step();
  void startDecodings();

  Engine& engine_;
  std::vector<std::string> files_;
  size_t next_ = 0;     // the next file to take in
  size_t started_ = 0;  // files whose decoding was started
  int listener_ = 0;
  int watcher_ = 0;        // counts the frames until the files are taken in again
  uint64_t loadedAt_ = 0;  // the engine's frame when they were last
};

}  // namespace engine
