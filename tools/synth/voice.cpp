// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The filter's cutoff and the pitch are recomputed once per this many samples.
constexpr int kControlPeriod = 16;
constexpr double kHighestCycles = 0.45;

// Besides preventing clicks, the minimum keeps heldLevel from dividing by zero, as a description
// may give an attack of 0.
double attackOf(const Envelope& e) {
  return std::max(e.attack, kMinAttack);
}
double releaseOf(const Envelope& e) {
  return std::max(e.release, kMinRelease);
}

// Attack and decay, while the key is held.
double heldLevel(const Envelope& e, double t) {
  double attack = attackOf(e);
  if (t < attack) return t / attack;
  if (e.decay <= 0.0) return e.sustain;
  // exp(-5) is about 0.007, so the decay is nearly complete after e.decay seconds: on its way from
  // 1 to a sustain of 0.5 it has reached about 0.503.
  return e.sustain + (1.0 - e.sustain) * std::exp(-5.0 * (t - attack) / e.decay);
}

// Correction of the naive saw and square at their jumps (polyBLEP), so the
// high notes do not alias into whistles.
double polyBlep(double phase, double increment) {
  // Covers the one sample after the jump and the one before it. At phase 0 the result is -1, which
  // lifts a saw's -1 to 0, the middle of its jump. The increment must stay below 0.5 so that the
  // two ranges don't overlap.
  if (phase < increment) {
    double x = phase / increment;
    return x + x - x * x - 1.0;
  }
  if (phase > 1.0 - increment) {
    double x = (phase - 1.0) / increment;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

class Oscillators {
 public:
  Oscillators(const std::vector<Oscillator>& settings, std::uint32_t noiseSeed)
      : settings_(settings), phases_(settings.size(), 0.0), noise_(noiseSeed) {
    for (const Oscillator& osc : settings) detune_.push_back(std::pow(2.0, osc.detune / 1200.0));
  }

  // `cycles` = the note's frequency divided by the sample rate.
  double next(double cycles) {
    double sum = 0.0;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
      const Oscillator& osc = settings_[i];
      double increment = cycles * osc.ratio * detune_[i];
      // A partial at or above half the sample rate would fold back as a wrong
      // pitch; it is left out instead.
      if (osc.wave != Wave::Noise && increment >= kHighestCycles) continue;
      double phase = phases_[i];
      sum += osc.level * sample(osc.wave, phase, increment);
      phase += increment;
      // The shapes in sample need a phase in [0, 1). A partial that was left out keeps its phase
      // and goes on from there.
      phases_[i] = phase - std::floor(phase);
    }
    return sum;
  }

 private:
  double sample(Wave wave, double phase, double increment) {
    switch (wave) {
      case Wave::Sine:
        return std::sin(kTwoPi * phase);
      case Wave::Triangle:
        return 1.0 - 4.0 * std::abs(phase - 0.5);
      case Wave::Saw:
        return 2.0 * phase - 1.0 - polyBlep(phase, increment);
      case Wave::Square: {
        // The square also falls at 0.5; shifting the phase by half a cycle brings that edge to 0,
        // where polyBlep can treat it, with the sign turned.
        double half = phase + 0.5 - std::floor(phase + 0.5);
        return (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, increment) - polyBlep(half, increment);
      }
      case Wave::Noise:
        return noise_() / 2147483648.0 - 1.0;
    }
    return 0.0;
  }

  const std::vector<Oscillator>& settings_;
  std::vector<double> detune_;
  std::vector<double> phases_;
  std::mt19937 noise_;
};

// State-variable filter in its trapezoidal form, which stays stable while its
// cutoff moves.
class StateVariableFilter {
 public:
  explicit StateVariableFilter(FilterMode mode) : mode_(mode) {}

  void tune(double cutoff, double q, int sampleRate) {
    // The tangent below grows without limit towards half the sample rate, and a negative env
    // amount can pull the cutoff below zero, so both ends are bounded.
    double limited = std::clamp(cutoff, 20.0, 0.45 * sampleRate);
    double g = std::tan(std::numbers::pi * limited / sampleRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }

  double process(double in) {
    double v3 = in - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (mode_) {
      case FilterMode::LowPass:
        return v2;
      case FilterMode::BandPass:
        return v1;
      case FilterMode::HighPass:
        return in - k_ * v1 - v2;
      case FilterMode::None:
        break;
    }
    return in;
  }

 private:
  FilterMode mode_;
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

double cutoffAt(const Filter& filter, double frequency, double t) {
  double tracked = filter.cutoff * std::pow(frequency / 261.63, filter.keyTrack);
  // Without key tracking, a cutoff of 1000 with env 600 and decay 0.2 starts at 1600 Hz and is
  // near 1221 Hz after 0.2 seconds.
  return tracked + filter.envAmount * std::exp(-t / filter.envDecay);
}

double pitchFactorAt(const Instrument& instrument, double t) {
  double cents = 0.0;
  if (instrument.glideTime > 0.0) {
    cents += 100.0 * instrument.glideSemitones * std::exp(-5.0 * t / instrument.glideTime);
  }
  if (instrument.vibratoDepth != 0.0) {
    cents += instrument.vibratoDepth * std::sin(kTwoPi * instrument.vibratoRate * t);
  }
  return cents == 0.0 ? 1.0 : std::pow(2.0, cents / 1200.0);
}

}  // namespace

double envelopeLevel(const Envelope& envelope, double held, double t) {
  if (t < held) return heldLevel(envelope, t);
  double x = (t - held) / releaseOf(envelope);
  if (x >= 1.0) return 0.0;
  // The release curve reaches zero with a flat end, so the note fades out smoothly.
  double rest = 1.0 - x;
  // The release starts from the level reached when the key was let go, even in mid-attack. Halfway
  // through, an eighth of it is left.
  return heldLevel(envelope, held) * rest * rest * rest;
}

double noteDuration(const Instrument& instrument, const Note& note) {
  return note.length + releaseOf(instrument.envelope);
}

void renderNote(const Instrument& instrument, const Note& note, int sampleRate,
                std::uint32_t noiseSeed, Buses& buses) {
  const auto first = static_cast<std::size_t>(std::llround(note.start * sampleRate));
  // Must come before the subtraction below, which would wrap around for a note starting past the
  // end.
  if (first >= buses.left.size()) return;
  const auto frames =
      std::min(static_cast<std::size_t>(std::ceil(noteDuration(instrument, note) * sampleRate)),
               buses.left.size() - first);

  // Constant-power pan: the centre gives pi/4 and about 0.707 on each side, while -1 and 1 put the
  // whole note on one side.
  const double angle =
      (std::clamp(instrument.pan + note.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4;
  const double amplitude = instrument.gain * note.velocity;
  const double toLeft = amplitude * std::cos(angle), toRight = amplitude * std::sin(angle);
  const double baseCycles = note.frequency / sampleRate;

  Oscillators oscillators(instrument.oscillators, noiseSeed);
  StateVariableFilter filter(instrument.filter.mode);
  double cycles = baseCycles;
  for (std::size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / sampleRate;
    // True at n = 0, so the filter has its coefficients before the first sample passes through.
    if (n % kControlPeriod == 0) {
      cycles = baseCycles * pitchFactorAt(instrument, t);
      if (instrument.filter.mode != FilterMode::None) {
        filter.tune(cutoffAt(instrument.filter, note.frequency, t), instrument.filter.q,
                    sampleRate);
      }
    }
    double value = filter.process(oscillators.next(cycles)) *
                   envelopeLevel(instrument.envelope, note.length, t);
    const std::size_t at = first + n;
    buses.left[at] += static_cast<float>(value * toLeft);
    buses.right[at] += static_cast<float>(value * toRight);
    buses.reverb[at] += static_cast<float>(value * amplitude * instrument.reverbSend);
    buses.echo[at] += static_cast<float>(value * amplitude * instrument.echoSend);
  }
}

}  // namespace synth
