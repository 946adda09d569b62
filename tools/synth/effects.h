// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The effects all instruments share through their sends: a room reverb and a
// soft echo. Both take a mono send and give back stereo.
#include <vector>

#include "synth/score.h"

namespace synth {

// A Schroeder-Moorer room (parallel damped combs into series all-passes), one
// set per side with slightly different lengths for width.
class RoomReverb {
 public:
  RoomReverb(const Reverb& settings, int sampleRate);
  void process(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right);

 private:
  struct Comb {
    std::vector<float> buffer;
    std::size_t at = 0;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> buffer;
    std::size_t at = 0;
  };
  float side(std::vector<Comb>& combs, std::vector<AllPass>& allPasses, float in);

  float feedback_, damping_, wet1_, wet2_;
  std::vector<Comb> combsLeft_, combsRight_;
  std::vector<AllPass> allPassesLeft_, allPassesRight_;
};

// Repeats that alternate between the sides and darken as they fade.
class PingPongEcho {
 public:
  PingPongEcho(const Echo& settings, int sampleRate);
  void process(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right);

 private:
  float feedback_, smoothing_;
  std::vector<float> bufferLeft_, bufferRight_;
  float toneLeft_ = 0.0f, toneRight_ = 0.0f;
};

}  // namespace synth
