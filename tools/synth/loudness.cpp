// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace synth {

namespace {

constexpr double kBlockSeconds = 0.4;

double toDb(double amplitude) {
  return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -HUGE_VAL;
}

double integratedLoudness(const Audio& audio) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
      ebur128_init(audio.channels, audio.sampleRate, EBUR128_MODE_I),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!state) throw std::runtime_error("cannot start the loudness meter");
  if (ebur128_add_frames_float(state.get(), audio.samples.data(), audio.frames()) !=
      EBUR128_SUCCESS) {
    throw std::runtime_error("the loudness meter refused the samples");
  }
  // The meter works on whole blocks, so a shorter sound is filled up: at 44100 Hz a block is 17640
  // frames, and a sound of 10000 gets 7640 silent ones.
  const auto blockFrames = static_cast<std::size_t>(kBlockSeconds * audio.sampleRate);
  if (audio.frames() < blockFrames) {
    std::vector<float> silence((blockFrames - audio.frames()) * audio.channels, 0.0f);
    ebur128_add_frames_float(state.get(), silence.data(), blockFrames - audio.frames());
  }
  double loudness = -HUGE_VAL;
  if (ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS) return -HUGE_VAL;
  return loudness;
}

}  // namespace

Level measure(const Audio& audio) {
  Level level;
  level.seconds = audio.seconds();
  if (audio.samples.empty()) return level;
  double peak = 0.0, energy = 0.0;
  for (float sample : audio.samples) {
    peak = std::max(peak, double(std::abs(sample)));
    energy += double(sample) * sample;
  }
  level.peakDb = toDb(peak);
  level.rmsDb = toDb(std::sqrt(energy / audio.samples.size()));
  level.loudness = integratedLoudness(audio);
  return level;
}

Level normalise(Audio& audio) {
  const Level before = measure(audio);
  if (!std::isfinite(before.peakDb) || !std::isfinite(before.loudness)) return before;
  // The smaller gain wins. At -30 LUFS with a peak of -10 dBFS the target asks for 12 dB but the
  // ceiling allows 8.5, so the sound ends at about -21.5 LUFS.
  const double gainDb = std::min(kTargetLoudness - before.loudness, kPeakCeiling - before.peakDb);
  const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
  for (float& sample : audio.samples) sample *= gain;
  return measure(audio);
}

}  // namespace synth
