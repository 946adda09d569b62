// SPDX-License-Identifier: GPL-3.0-or-later
// The text measurer and image sizer of each engine, and which one is current.
#include "engine/display.h"

namespace engine {

namespace {

// A new generation for every measurer installed, in whichever engine.
unsigned nextMeasurerGeneration() {
  static unsigned generations = 0;
  return ++generations;
}

DisplayMeasures* gCurrentMeasures = nullptr;

}  // namespace

DisplayMeasures::DisplayMeasures(ProcessOwn) : generation_(nextMeasurerGeneration()) {}

DisplayMeasures::DisplayMeasures() : generation_(nextMeasurerGeneration()), before_(&current()) {
  gCurrentMeasures = this;
}

DisplayMeasures::~DisplayMeasures() {
  if (gCurrentMeasures == this) {
    gCurrentMeasures = before_;
    return;
  }
  // Not the last one made: the one made after it now follows the one before.
  for (DisplayMeasures* m = gCurrentMeasures; m; m = m->before_) {
    if (m->before_ == this) {
      m->before_ = before_;
      return;
    }
  }
}

DisplayMeasures& DisplayMeasures::current() {
  static DisplayMeasures processOwn{ProcessOwn{}};
  return gCurrentMeasures ? *gCurrentMeasures : processOwn;
}

void DisplayMeasures::install(const void* owner, TextMeasurer measurer, ImageSizer sizer) {
  setTextMeasurer(std::move(measurer));
  setImageSizer(std::move(sizer));
  owner_ = owner;
}

void DisplayMeasures::uninstall(const void* owner) {
  if (owner_ != owner) return;
  setTextMeasurer({});
  setImageSizer({});
  owner_ = nullptr;
}

void DisplayMeasures::setTextMeasurer(TextMeasurer measurer) {
  measurer_ = std::move(measurer);
  generation_ = nextMeasurerGeneration();
}

void DisplayMeasures::setImageSizer(ImageSizer sizer) {
  sizer_ = std::move(sizer);
}

}  // namespace engine
