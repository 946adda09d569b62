// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One note of one instrument: oscillators, pitch movement, filter and
// envelope, added into the mix buses.
#include <cstdint>
#include <vector>

#include "synth/score.h"

namespace synth {

// Where the notes go: the dry stereo mix and the mono sends to the shared effects.
struct Buses {
  explicit Buses(std::size_t frames) : left(frames), right(frames), reverb(frames), echo(frames) {}
  std::vector<float> left, right, reverb, echo;
};

// Shortest attack and release a note is given, so that no note starts or
// stops with a step (a click).
inline constexpr double kMinAttack = 0.002;
inline constexpr double kMinRelease = 0.008;

// Level of the envelope `t` seconds after the note starts, for a key held `held` seconds.
double envelopeLevel(const Envelope& envelope, double held, double t);

// Seconds from the note's start until its release has died away.
double noteDuration(const Instrument& instrument, const Note& note);

// Adds the note into the buses; `noiseSeed` feeds the noise waves.
void renderNote(const Instrument& instrument, const Note& note, int sampleRate,
                std::uint32_t noiseSeed, Buses& buses);

}  // namespace synth
