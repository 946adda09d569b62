#include "engine/picture_preloader.h"

#include "engine/engine.h"

namespace engine {

PicturePreloader::PicturePreloader(Engine& engine, std::vector<std::string> files)
    : engine_(engine), files_(std::move(files)) {
  if (!isDone()) listener_ = engine_.addEnterFrameListener([this](double) { step(); });
}

PicturePreloader::~PicturePreloader() {
  if (listener_) engine_.removeEnterFrameListener(listener_);
}

void PicturePreloader::step() {
  if (!isDone() && engine_.renderer) engine_.renderer->preload(files_[next_]);
  ++next_;
  if (isDone() && listener_) {
    engine_.removeEnterFrameListener(listener_);
    listener_ = 0;
  }
}

}  // namespace engine
