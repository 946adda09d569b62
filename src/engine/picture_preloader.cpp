// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/picture_preloader.h"

#include "engine/engine.h"

namespace engine {

PicturePreloader::PicturePreloader(Engine& engine, std::vector<std::string> files)
    : engine_(engine), files_(std::move(files)) {
  start();
}

PicturePreloader::~PicturePreloader() {
  if (listener_) engine_.removeEnterFrameListener(listener_);
  if (watcher_) engine_.removeFrameWatcher(watcher_);
}

void PicturePreloader::start() {
  if (watcher_) engine_.removeFrameWatcher(watcher_);
  watcher_ = 0;
  if (!engine_.renderer || files_.empty()) return;
  next_ = started_ = 0;
  startDecodings();
  listener_ = engine_.addEnterFrameListener([this](double) { step(); });
}

void PicturePreloader::startDecodings() {
  // Keeps the started files at most kDecodingAtOnce past next_: with next_ at 2, files up to index
  // 5 are started.
  for (; started_ < files_.size() && started_ < next_ + kDecodingAtOnce; ++started_) {
    engine_.renderer->decodeAhead(files_[started_]);
  }
}

void PicturePreloader::step() {
  if (!isDone() && engine_.renderer) {
    if (!engine_.renderer->isDecodedAhead(files_[next_])) return;
    engine_.renderer->preload(files_[next_]);
  }
  ++next_;
  if (engine_.renderer) startDecodings();
  if (isDone() && listener_) {
    engine_.removeEnterFrameListener(listener_);
    listener_ = 0;
    // A watcher, not a listener or a timer: a still screen sleeps on.
    loadedAt_ = engine_.frameCount();
    watcher_ = engine_.addFrameWatcher([this](double) {
      if (engine_.frameCount() - loadedAt_ >= kKeepAliveFrames) start();
    });
  }
}

}  // namespace engine
