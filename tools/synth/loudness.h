// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How loud a sound is, and bringing every sound to the same loudness without
// letting any sample near full scale.
#include <cmath>

#include "synth/audio.h"

namespace synth {

// Every sound of the game is brought to this integrated loudness (LUFS) ...
inline constexpr double kTargetLoudness = -18.0;
// ... unless that would lift its highest sample above this (dBFS); short,
// sharp sounds then stay as loud as this ceiling allows.
inline constexpr double kPeakCeiling = -1.5;

struct Level {
  double seconds = 0.0;
  double peakDb = -HUGE_VAL;    // highest sample, dBFS
  double rmsDb = -HUGE_VAL;     // over the whole sound, both channels, dBFS
  double loudness = -HUGE_VAL;  // integrated loudness (EBU R 128), LUFS
};

// Sounds shorter than one 400 ms loudness block count as followed by silence.
Level measure(const Audio& audio);

// Scales the sound to kTargetLoudness, or less where kPeakCeiling binds.
// Returns the level after scaling. A silent sound is left silent.
Level normalise(Audio& audio);

}  // namespace synth
