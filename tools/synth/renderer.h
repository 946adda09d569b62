// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays a score into stereo samples: every note, then the shared effects, then
// the fades at both edges. The level is left as it comes; see loudness.h.
#include "synth/audio.h"
#include "synth/score.h"

namespace synth {

// Seconds the rendered sound lasts: the last release plus the score's tail.
double renderedLength(const Score& score);

Audio render(const Score& score);

}  // namespace synth
