// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page a browser build runs in: its animation frames drive the game, its
// storage keeps the data folder, and it shows what a closed game leaves.
#include <functional>

namespace engine::web {

// Calls `frame` once for each frame the browser draws, from now on, and
// returns at once: the page goes on after main has returned.
void runEachAnimationFrame(std::function<void()> frame);
void stopAnimationFrames();

// Writes the data folder's changes to the browser's storage when anything
// under it was written since the last time (cheap when nothing was).
void keepWrittenFiles();

// Whether the files the page fetches after the first frame (the pictures of
// every screen but the intro and the menu, the board music) are all in.
bool laterFilesArrived();

// Whether the page chose the "@2x" pictures (by its size in the screen's
// pixels): it fetches only those of one density.
bool pageTakesDoublePictures();

// Marks the moment of the first frame on the page (performance.mark), once.
void markFirstFrame();

// The game has quit: a page cannot close its tab, so it says that the game
// is over and offers to start it again.
void showClosedPage();

}  // namespace engine::web
