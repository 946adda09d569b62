// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the display tree: plain images, and sprites playing the frames
// of a sheet as named sequences.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/display.h"

namespace engine {

// ---- Pictures

Image::Image(Kind kind, std::string file, double w, double h)
    : DisplayObject(kind), file_(std::move(file)) {
  width_ = w;
  height_ = h;
}

Sprite::Sprite(std::shared_ptr<const SpriteSheet> sheet, std::vector<SpriteSequence> sequences)
    : DisplayObject(Kind::Sprite), sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
  if (!sheet_) throw std::invalid_argument("a sprite needs a sheet");
  if (sequences_.empty()) {
    // Without named sequences the sprite runs through the whole sheet.
    SpriteSequence all;
    all.count = static_cast<int>(sheet_->frames.size());
    sequences_.push_back(all);
  }
}

bool Sprite::setSequence(std::string_view sequenceName) {
  auto it = std::find_if(sequences_.begin(), sequences_.end(),
                         [&](const SpriteSequence& s) { return s.name == sequenceName; });
  if (it == sequences_.end()) return false;
  current_ = static_cast<size_t>(it - sequences_.begin());
  frameInSequence_ = 1;
  animationMs_ = 0;
  playing_ = false;
  return true;
}

namespace {
int sequenceLength(const SpriteSequence& s) {
  return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}
}  // namespace

void Sprite::setFrame(int indexInSequence) {
  frameInSequence_ = std::clamp(indexInSequence, 1, sequenceLength(sequences_[current_]));
}

const std::string& Sprite::sequence() const {
  return sequences_[current_].name;
}

int Sprite::sheetFrame() const {
  const SpriteSequence& s = sequences_[current_];
  return s.frames.empty() ? s.start + frameInSequence_ - 1 : s.frames[frameInSequence_ - 1];
}

void Sprite::play() {
  playing_ = true;
}
void Sprite::pause() {
  playing_ = false;
}

void Sprite::advanceAnimation(double elapsedMs) {
  const SpriteSequence& s = sequences_[current_];
  int length = sequenceLength(s);
  if (!playing_ || length < 2) return;
  // Without a time a sequence shows one frame per display frame.
  double frameMs = s.time > 0 ? s.time / length : 1000.0 / 60.0;
  animationMs_ += elapsedMs;
  auto step = static_cast<long long>(animationMs_ / frameMs + 1e-9);
  if (s.loopCount > 0 && step >= static_cast<long long>(length) * s.loopCount) {
    frameInSequence_ = length;
    playing_ = false;
    return;
  }
  frameInSequence_ = static_cast<int>(step % length) + 1;
}

double Sprite::width() const {
  int frame = sheetFrame();
  if (frame < 1 || frame > static_cast<int>(sheet_->frames.size())) return 0;
  return sheet_->frames[frame - 1].width;
}

double Sprite::height() const {
  int frame = sheetFrame();
  if (frame < 1 || frame > static_cast<int>(sheet_->frames.size())) return 0;
  return sheet_->frames[frame - 1].height;
}

}  // namespace engine
