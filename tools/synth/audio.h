// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rendered sound: interleaved samples in full scale -1 .. 1.
#include <cstddef>
#include <vector>

namespace synth {

struct Audio {
  int sampleRate = 44100;
  int channels = 2;
  std::vector<float> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

}  // namespace synth
