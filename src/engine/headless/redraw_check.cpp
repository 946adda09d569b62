// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/headless/redraw_check.h"

#include <algorithm>
#include <cstdio>

#include "engine/log.h"
#include "engine/sdl/video.h"

namespace engine {

namespace {

constexpr int kKeptDifferences = 3;

}  // namespace

RedrawCheck::RedrawCheck(Video& changedAreas, std::unique_ptr<Video> whole, int everyFrames,
                         std::string keepDir)
    : changed_(changedAreas),
      whole_(std::move(whole)),
      every_(std::max(1, everyFrames)),
      keepDir_(std::move(keepDir)) {}

RedrawCheck::~RedrawCheck() {
  log::info("redraw check: %llu frames compared, %llu differed",
            static_cast<unsigned long long>(compared_), static_cast<unsigned long long>(differed_));
}

void RedrawCheck::render(const Group& stage) {
  changed_.render(stage);
  if (++frames_ % uint64_t(every_) != 0) return;
  whole_->render(stage);
  compare();
}

void RedrawCheck::compare() {
  CapturedImage a = changed_.capture(), b = whole_->capture();
  ++compared_;
  if (a.width != b.width || a.height != b.height) {
    ++differed_;
    log::info("redraw check: frame %llu: sizes %dx%d and %dx%d",
              static_cast<unsigned long long>(frames_), a.width, a.height, b.width, b.height);
    return;
  }
  long long count = 0;
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      size_t i = (size_t(y) * a.width + x) * 4;
      // Alpha is not shown; the colour channels are.
      if (a.rgba[i] == b.rgba[i] && a.rgba[i + 1] == b.rgba[i + 1] &&
          a.rgba[i + 2] == b.rgba[i + 2]) {
        continue;
      }
      ++count;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (count == 0) return;
  ++differed_;
  log::info("redraw check: frame %llu: %lld pixels differ in [%d, %d] - [%d, %d]",
            static_cast<unsigned long long>(frames_), count, x0, y0, x1, y1);
  if (!keepDir_.empty() && differed_ <= uint64_t(kKeptDifferences)) {
    std::string base = keepDir_ + "/frame-" + std::to_string(frames_);
    changed_.saveCapture(base + "-changed.png");
    whole_->saveCapture(base + "-whole.png");
  }
}

CapturedImage RedrawCheck::capture() {
  return changed_.capture();
}

bool RedrawCheck::saveCapture(const std::string& path, double quality) {
  return changed_.saveCapture(path, quality);
}

}  // namespace engine

namespace engine {

bool RedrawCheck::preload(const std::string& file) {
  whole_->preload(file);
  return changed_.preload(file);
}

void RedrawCheck::decodeAhead(const std::string& file) {
  whole_->decodeAhead(file);
  changed_.decodeAhead(file);
}

bool RedrawCheck::isDecodedAhead(const std::string& file) const {
  return whole_->isDecodedAhead(file) && changed_.isDecodedAhead(file);
}

std::string RedrawCheck::unusableFontFor(const std::string& face) {
  return changed_.unusableFontFor(face);
}

void RedrawCheck::releaseUnused() {
  whole_->releaseUnused();
  changed_.releaseUnused();
}

}  // namespace engine
