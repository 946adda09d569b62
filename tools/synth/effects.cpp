// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/effects.h"

#include <cmath>
#include <numbers>

namespace synth {

namespace {

// Delay lengths in samples at 44.1 kHz; mutually prime-ish so the echoes of
// the combs do not line up into a metallic ring.
constexpr int kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassLengths[] = {556, 441, 341, 225};
constexpr int kRightSideOffset = 23;
constexpr float kInputGain = 0.015f;
constexpr float kAllPassFeedback = 0.5f;

// Keeps the delay times the same at other rates: 1116 samples become 1215 at 48000 Hz.
std::size_t scaled(int length, int sampleRate) {
  return static_cast<std::size_t>(std::lround(length * sampleRate / 44100.0));
}

// Values far below hearing are set to zero: decaying feedback loops would
// otherwise end in denormal numbers, which are very slow.
float flushed(float value) {
  return std::abs(value) < 1e-20f ? 0.0f : value;
}

}  // namespace

// A size of 1 gives a feedback of 0.98; it has to stay below 1 or the combs would never die away.
// The two wet gains add up to 1: width 1 keeps the sides apart (1 and 0), width 0 gives both the
// same mix (0.5 and 0.5).
RoomReverb::RoomReverb(const Reverb& settings, int sampleRate)
    : feedback_(static_cast<float>(0.7 + 0.28 * settings.size)),
      damping_(static_cast<float>(0.4 * settings.damping)),
      wet1_(static_cast<float>(0.5 + settings.width / 2)),
      wet2_(static_cast<float>((1.0 - settings.width) / 2)) {
  for (int length : kCombLengths) {
    combsLeft_.push_back({std::vector<float>(scaled(length, sampleRate)), 0, 0.0f});
    combsRight_.push_back(
        {std::vector<float>(scaled(length + kRightSideOffset, sampleRate)), 0, 0.0f});
  }
  for (int length : kAllPassLengths) {
    allPassesLeft_.push_back({std::vector<float>(scaled(length, sampleRate)), 0});
    allPassesRight_.push_back(
        {std::vector<float>(scaled(length + kRightSideOffset, sampleRate)), 0});
  }
}

float RoomReverb::side(std::vector<Comb>& combs, std::vector<AllPass>& allPasses, float in) {
  float out = 0.0f;
  for (Comb& comb : combs) {
    float delayed = comb.buffer[comb.at];
    // A one-pole low-pass inside the loop: the larger damping_ is, the faster the high tones fade
    // with each pass.
    comb.store = flushed(delayed * (1.0f - damping_) + comb.store * damping_);
    comb.buffer[comb.at] = in + comb.store * feedback_;
    comb.at = (comb.at + 1) % comb.buffer.size();
    out += delayed;
  }
  for (AllPass& pass : allPasses) {
    float delayed = pass.buffer[pass.at];
    // Stores the input of this stage, so it must come before out is replaced by the stage's output
    // below.
    pass.buffer[pass.at] = flushed(out + delayed * kAllPassFeedback);
    pass.at = (pass.at + 1) % pass.buffer.size();
    out = delayed - out;
  }
  return out;
}

void RoomReverb::process(const std::vector<float>& send, std::vector<float>& left,
                         std::vector<float>& right) {
  for (std::size_t n = 0; n < send.size(); ++n) {
    float in = send[n] * kInputGain;
    float outLeft = side(combsLeft_, allPassesLeft_, in);
    float outRight = side(combsRight_, allPassesRight_, in);
    left[n] += outLeft * wet1_ + outRight * wet2_;
    right[n] += outRight * wet1_ + outLeft * wet2_;
  }
}

// Turns the cutoff settings.tone into a low-pass coefficient between 0 and 1. The delay is at
// least one sample, since process reads at index 0 and takes the remainder by the size; 0.25 s at
// 44100 Hz gives 11025 samples.
PingPongEcho::PingPongEcho(const Echo& settings, int sampleRate)
    : feedback_(static_cast<float>(settings.feedback)),
      smoothing_(
          static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * settings.tone / sampleRate))),
      bufferLeft_(std::max<std::size_t>(1, std::lround(settings.time * sampleRate))),
      bufferRight_(bufferLeft_.size()) {}

void PingPongEcho::process(const std::vector<float>& send, std::vector<float>& left,
                           std::vector<float>& right) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < send.size(); ++n) {
    // Both sides are read before either is written, because each write uses the other side's
    // value. An impulse is heard on the left after one delay, on the right after two, scaled by
    // feedback_, then on the left again by its square.
    float fromLeft = bufferLeft_[at], fromRight = bufferRight_[at];
    toneLeft_ = flushed(toneLeft_ + smoothing_ * (fromLeft - toneLeft_));
    toneRight_ = flushed(toneRight_ + smoothing_ * (fromRight - toneRight_));
    // The send enters on the left; each repeat crosses to the other side.
    bufferLeft_[at] = send[n] + toneRight_ * feedback_;
    bufferRight_[at] = toneLeft_ * feedback_;
    left[n] += toneLeft_;
    right[n] += toneRight_;
    at = (at + 1) % bufferLeft_.size();
  }
}

}  // namespace synth
