// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/effects.h"
#include "synth/voice.h"

namespace synth {

namespace {

// Part of the echoes that also goes into the room, so repeats sit in the same space.
constexpr float kEchoIntoRoom = 0.25f;

// Raised-cosine ramps: no corner where the sound starts or stops.
void fadeEdges(const Score& score, std::vector<float>& left, std::vector<float>& right) {
  const std::size_t frames = left.size();
  auto ramp = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
  // Limited to the length of the sound so the loops stay inside the buffers. In a very short sound
  // both fades may overlap, and their gains then multiply.
  const auto fadeIn = std::min(frames, static_cast<std::size_t>(score.fadeIn * score.sampleRate));
  for (std::size_t n = 0; n < fadeIn; ++n) {
    auto gain = static_cast<float>(ramp(double(n) / fadeIn));
    left[n] *= gain;
    right[n] *= gain;
  }
  const auto fadeOut = std::min(frames, static_cast<std::size_t>(score.fadeOut * score.sampleRate));
  for (std::size_t n = 0; n < fadeOut; ++n) {
    // The last frame is exactly zero.
    auto gain = static_cast<float>(ramp(double(n) / fadeOut));
    left[frames - 1 - n] *= gain;
    right[frames - 1 - n] *= gain;
  }
}

// The length of to sets the loop, so from must be at least as long.
void addInto(std::vector<float>& to, const std::vector<float>& from, float gain = 1.0f) {
  for (std::size_t n = 0; n < to.size(); ++n) to[n] += from[n] * gain;
}

}  // namespace

double renderedLength(const Score& score) {
  double end = 0.0;
  for (const Note& note : score.notes) {
    // The longest-sounding note decides, which need not be the last one to start. Without notes
    // only the tail remains.
    end = std::max(end, note.start + noteDuration(score.instruments[note.instrument], note));
  }
  return end + score.tail;
}

Audio render(const Score& score) {
  const auto frames = static_cast<std::size_t>(std::ceil(renderedLength(score) * score.sampleRate));
  Buses buses(frames);
  for (std::size_t i = 0; i < score.notes.size(); ++i) {
    const Note& note = score.notes[i];
    // The note's index is added so that notes of one score get different seeds, while the same
    // score gives the same seeds on each run.
    const auto noiseSeed = static_cast<std::uint32_t>(score.seed * 2654435761u + i);
    renderNote(score.instruments[note.instrument], note, score.sampleRate, noiseSeed, buses);
  }

  std::vector<float> echoLeft(frames), echoRight(frames);
  PingPongEcho(score.echo, score.sampleRate).process(buses.echo, echoLeft, echoRight);
  addInto(buses.reverb, echoLeft, kEchoIntoRoom);
  addInto(buses.reverb, echoRight, kEchoIntoRoom);
  addInto(buses.left, echoLeft);
  addInto(buses.right, echoRight);
  RoomReverb(score.reverb, score.sampleRate).process(buses.reverb, buses.left, buses.right);

  fadeEdges(score, buses.left, buses.right);

  Audio audio;
  audio.sampleRate = score.sampleRate;
  audio.channels = 2;
  audio.samples.resize(frames * 2);
  for (std::size_t n = 0; n < frames; ++n) {
    // Left goes to even positions and right to odd ones: frame 3 fills samples 6 and 7.
    audio.samples[2 * n] = buses.left[n];
    audio.samples[2 * n + 1] = buses.right[n];
  }
  return audio;
}

}  // namespace synth
