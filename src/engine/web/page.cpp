// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/web/page.h"

#include <emscripten.h>

#include <utility>

namespace engine::web {
namespace {

std::function<void()>& frameCallback() {
  static std::function<void()> callback;
  return callback;
}

void runFrame() {
  if (frameCallback()) frameCallback()();
}

}  // namespace

void runEachAnimationFrame(std::function<void()> frame) {
  frameCallback() = std::move(frame);
  // 0 frames a second: the browser's own rate (requestAnimationFrame); no
  // simulated endless loop, so main returns and the page goes on.
  emscripten_set_main_loop(&runFrame, 0, 0);
}

void stopAnimationFrames() {
  emscripten_cancel_main_loop();
  frameCallback() = nullptr;
}

// The page's script (page.js) keeps track of writes under the data folder.
void keepWrittenFiles() {
  EM_ASM({
    if (Module.brindKeepFiles) Module.brindKeepFiles(false);
  });
}

bool laterFilesArrived() {
  return EM_ASM_INT({ return Module.brindLaterFilesArrived ? 1 : 0; }) != 0;
}

bool pageTakesDoublePictures() {
  return EM_ASM_INT({ return Module.brindDoublePictures ? 1 : 0; }) != 0;
}

void markFirstFrame() {
  static bool marked = false;
  if (marked) return;
  marked = true;
  EM_ASM({
    if (Module.brindFirstFrame) Module.brindFirstFrame();
  });
}

void showClosedPage() {
  EM_ASM({
    if (Module.brindKeepFiles) Module.brindKeepFiles(true);
    if (Module.brindShowClosed) Module.brindShowClosed();
  });
}

}  // namespace engine::web
