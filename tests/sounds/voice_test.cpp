// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using synth::Envelope;
using synth::envelopeLevel;

struct EnvelopeCase {
  const char* name;
  Envelope envelope;
  double held;  // seconds the key is held
};

const EnvelopeCase kEnvelopes[] = {
    {"pad", {1.0, 0.5, 0.7, 2.0}, 3.0},
    {"pluck", {0.004, 0.9, 0.0, 0.45}, 0.5},
    {"let go during the attack", {0.5, 0.2, 0.8, 0.3}, 0.1},
    {"zero attack and release", {0.0, 0.1, 1.0, 0.0}, 0.05},
};

TEST(Envelope, StartsAndEndsSilentAndNeverJumps) {
  for (const EnvelopeCase& c : kEnvelopes) {
    // A release shorter than kMinRelease is stretched to it, so even the case with a release of 0
    // needs time to fade after the key is let go.
    const double end = c.held + std::max(c.envelope.release, synth::kMinRelease);
    EXPECT_EQ(envelopeLevel(c.envelope, c.held, 0.0), 0.0) << c.name;
    EXPECT_NEAR(envelopeLevel(c.envelope, c.held, end), 0.0, 1e-12) << c.name;
    EXPECT_EQ(envelopeLevel(c.envelope, c.held, end + 1.0), 0.0) << c.name;
    // At 44.1 kHz, one sample's step is small everywhere: no click, not even
    // when the key is let go before the attack has finished.
    const double dt = 1.0 / 44100;
    double previous = 0.0, largestStep = 0.0;
    for (double t = dt; t <= end; t += dt) {
      double level = envelopeLevel(c.envelope, c.held, t);
      EXPECT_GE(level, 0.0);
      EXPECT_LE(level, 1.0);
      largestStep = std::max(largestStep, std::abs(level - previous));
      previous = level;
    }
    // At this limit a full swing between 0 and 1 takes at least 67 samples, about 1.5 ms, which
    // also rules out an instant start for the zero attack.
    EXPECT_LT(largestStep, 0.015) << c.name;
  }
}

TEST(Envelope, PeaksAfterTheAttackAndSettlesOnTheSustain) {
  const Envelope pad{1.0, 0.5, 0.7, 2.0};
  // The attack rises in a straight line: half of its one second gives half the level.
  EXPECT_NEAR(envelopeLevel(pad, 10, 0.5), 0.5, 1e-9);
  EXPECT_NEAR(envelopeLevel(pad, 10, 1.0), 1.0, 1e-9);
  EXPECT_NEAR(envelopeLevel(pad, 10, 3.0), 0.7, 1e-3);
  // Half-way through the release it is well on its way down.
  EXPECT_LT(envelopeLevel(pad, 3.0, 4.0), 0.7 * 0.2);
}

struct Rendered {
  std::vector<float> left, right;
};

// Renders one note of a one-oscillator instrument, one second at 44.1 kHz.
Rendered renderOne(synth::Instrument instrument, double frequency) {
  // Replaces the caller's envelope with a full sustain, so the level holds steady between the
  // short attack and the release.
  instrument.envelope = {0.01, 0.0, 1.0, 0.01};
  synth::Note note;
  // The note and its 0.01 s release end at 0.91 s, inside the one-second buffers.
  note.length = 0.9;
  note.frequency = frequency;
  synth::Buses buses(44100);
  synth::renderNote(instrument, note, 44100, 1, buses);
  return {buses.left, buses.right};
}

// Covers the frames from `from` up to but not including `to`, which must be the larger since the
// mean divides by their difference.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double energy = 0.0;
  for (std::size_t n = from; n < to; ++n) energy += double(samples[n]) * samples[n];
  return std::sqrt(energy / (to - from));
}

synth::Instrument sine() {
  synth::Instrument instrument;
  instrument.oscillators = {synth::Oscillator{}};
  return instrument;
}

TEST(Voice, PlaysAtThePitchOfTheNoteAndItsRatio) {
  struct Case {
    double frequency, ratio;
  };
  for (Case c : {Case{440, 1}, Case{1000, 1}, Case{220, 2.5}}) {
    synth::Instrument instrument = sine();
    instrument.oscillators[0].ratio = c.ratio;
    Rendered out = renderOne(instrument, c.frequency);
    // Upward zero crossings over the steady half second from 0.2 s to 0.7 s.
    int crossings = 0;
    for (std::size_t n = 8820; n < 30870; ++n) crossings += out.left[n - 1] < 0 && out.left[n] >= 0;
    // Half a second holds half as many cycles as the frequency: 220 Hz at ratio 2.5 is 550 Hz, so
    // 275 crossings. The tolerance of 2 covers cycles cut by the window's edges.
    EXPECT_NEAR(crossings, c.frequency * c.ratio / 2, 2) << c.frequency << " x " << c.ratio;
  }
}

TEST(Voice, PartialsAboveHalfTheSampleRateAreLeftOut) {
  synth::Instrument instrument = sine();
  instrument.oscillators[0].ratio = 30;  // 30 kHz at 1 kHz
  Rendered out = renderOne(instrument, 1000);
  // 30 kHz lies above the 22.05 kHz limit. Exact zero means the partial is skipped, not merely
  // quiet; played, it would fold back as a false lower tone.
  EXPECT_EQ(rms(out.left, 0, 44100), 0.0);
}

TEST(Voice, PanSendsToOneSideOnly) {
  synth::Instrument instrument = sine();
  instrument.pan = -1;
  Rendered out = renderOne(instrument, 440);
  EXPECT_GT(rms(out.left, 0, 44100), 0.5);
  EXPECT_LT(rms(out.right, 0, 44100), 1e-6);
}

// Each filter lets through what its kind promises and holds back the rest.
TEST(Voice, FiltersPassAndStopTheRightTones) {
  struct Case {
    synth::FilterMode mode;
    double cutoff, tone;
    bool passes;
  };
  using synth::FilterMode;
  const Case cases[] = {
      {FilterMode::LowPass, 500, 100, true},     {FilterMode::LowPass, 500, 8000, false},
      {FilterMode::HighPass, 5000, 100, false},  {FilterMode::HighPass, 1000, 10000, true},
      {FilterMode::BandPass, 1000, 1000, true},  {FilterMode::BandPass, 1000, 100, false},
      {FilterMode::BandPass, 1000, 10000, false}};
  // Dividing by this level turns the limits into gains of the filter alone. One 440 Hz baseline
  // serves all the tones because a sine's RMS does not depend on its pitch.
  const double unfiltered = rms(renderOne(sine(), 440).left, 8820, 30870);
  for (const Case& c : cases) {
    synth::Instrument instrument = sine();
    instrument.filter.mode = c.mode;
    instrument.filter.cutoff = c.cutoff;
    double level = rms(renderOne(instrument, c.tone).left, 8820, 30870) / unfiltered;
    if (c.passes) {
      EXPECT_GT(level, 0.7) << int(c.mode) << " " << c.cutoff << " " << c.tone;
    } else {
      EXPECT_LT(level, 0.15) << int(c.mode) << " " << c.cutoff << " " << c.tone;
    }
  }
}

}  // namespace
