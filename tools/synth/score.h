// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sound description says, once read: instruments, the notes they play
// and the shared effects. Times are in seconds from the start of the sound.
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Triangle, Saw, Square, Noise };

struct Oscillator {
  Wave wave = Wave::Sine;
  double level = 1.0;
  double ratio = 1.0;   // frequency multiple of the note (inharmonic partials for bells and glass)
  double detune = 0.0;  // cents
};

struct Envelope {
  double attack = 0.005;  // seconds
  double decay = 0.1;     // seconds
  double sustain = 1.0;   // level 0..1
  double release = 0.05;  // seconds
};

enum class FilterMode { None, LowPass, HighPass, BandPass };

struct Filter {
  FilterMode mode = FilterMode::None;
  double cutoff = 20000.0;  // Hz
  double q = 0.707;
  double envAmount = 0.0;  // Hz added at the note's start, decaying away
  double envDecay = 0.2;   // seconds for that addition to fall to about a third
  double keyTrack = 0.0;   // 1 = the cutoff follows the note's pitch one to one
};

struct Instrument {
  std::string name;
  std::vector<Oscillator> oscillators;
  Envelope envelope;
  Filter filter;
  double vibratoRate = 0.0;     // Hz
  double vibratoDepth = 0.0;    // cents
  double glideSemitones = 0.0;  // the note starts this far off its pitch ...
  double glideTime = 0.0;       // ... and settles within this many seconds
  double gain = 1.0;
  double pan = 0.0;  // -1 left .. 1 right
  double reverbSend = 0.0;
  double echoSend = 0.0;
};

struct Note {
  int instrument = 0;   // index into Score::instruments
  double start = 0.0;   // seconds
  double length = 0.0;  // seconds until the key is let go; the release follows
  double frequency = 440.0;
  double velocity = 1.0;
  double pan = 0.0;  // added to the instrument's pan
};

struct Reverb {
  double size = 0.5;     // 0..1, room size
  double damping = 0.5;  // 0..1, how fast the highs die away
  double width = 1.0;    // 0..1, stereo width
};

struct Echo {
  double time = 0.375;  // seconds between repeats
  double feedback = 0.3;
  double tone = 4000.0;  // Hz, lowpass on the repeats so they soften
};

struct Score {
  int sampleRate = 44100;
  double tempo = 60.0;  // beats per minute; at 60 one beat is one second
  std::uint32_t seed = 1;
  double tail = 0.5;      // seconds kept after the last release ends
  double fadeIn = 0.003;  // seconds
  double fadeOut = 0.05;  // seconds
  Reverb reverb;
  Echo echo;
  std::vector<Instrument> instruments;
  std::vector<Note> notes;
};

}  // namespace synth
