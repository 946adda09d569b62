// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A stereo sine, the same on both sides.
synth::Audio sine(double frequency, double amplitude, double seconds) {
  synth::Audio audio;
  const auto frames = static_cast<std::size_t>(seconds * audio.sampleRate);
  for (std::size_t n = 0; n < frames; ++n) {
    auto value = static_cast<float>(
        amplitude * std::sin(2 * std::numbers::pi * frequency * n / audio.sampleRate));
    audio.samples.push_back(value);
    audio.samples.push_back(value);
  }
  return audio;
}

double dbToAmplitude(double db) {
  return std::pow(10.0, db / 20.0);
}

TEST(Loudness, MeasuresPeakRmsAndTheReferenceTone) {
  // The loudness meter's reference: a 1 kHz tone at -23 dBFS on both sides reads -23 LUFS.
  synth::Level level = synth::measure(sine(1000, dbToAmplitude(-23), 5));
  EXPECT_NEAR(level.loudness, -23.0, 0.1);
  EXPECT_NEAR(level.peakDb, -23.0, 0.01);
  EXPECT_NEAR(level.rmsDb, -26.01, 0.01);
  EXPECT_NEAR(level.seconds, 5.0, 1e-9);
}

TEST(Loudness, ShortSoundsCountAsFollowedBySilence) {
  // A 0.1 s tone spread over a 0.4 s block is 6 dB quieter than the tone held.
  double held = synth::measure(sine(1000, 0.1, 2)).loudness;
  double brief = synth::measure(sine(1000, 0.1, 0.1)).loudness;
  EXPECT_NEAR(brief, held - 6.02, 0.3);
}

TEST(Normalise, BringsSoundsToTheTargetUnderTheCeiling) {
  synth::Audio quiet = sine(440, 0.01, 3);
  synth::Level level = synth::normalise(quiet);
  EXPECT_NEAR(level.loudness, synth::kTargetLoudness, 0.05);
  EXPECT_LT(level.peakDb, synth::kPeakCeiling);

  // A soft tone with one loud spike: lifting it to the target would clip, so
  // the spike stops at the ceiling.
  synth::Audio spiky = sine(440, 0.001, 3);
  spiky.samples[1000] = 0.5f;
  level = synth::normalise(spiky);
  EXPECT_NEAR(level.peakDb, synth::kPeakCeiling, 0.01);
  EXPECT_LT(level.loudness, synth::kTargetLoudness - 1);

  synth::Audio silent;
  silent.samples.assign(44100 * 2, 0.0f);
  level = synth::normalise(silent);
  for (float sample : silent.samples) ASSERT_EQ(sample, 0.0f);
}

}  // namespace
