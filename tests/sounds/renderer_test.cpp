// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "synth/score_parser.h"

namespace {

// One plucked note at the start of an otherwise silent sound.
std::string pluck(const std::string& sends, const std::string& top = "") {
  return top +
         "tail 1\n"
         "instrument p\n"
         "  wave triangle\n"
         "  envelope 0.005 0.1 0 0.05\n" +
         sends +
         "end\n"
         "phrase hit\n  steps 0.1 A4\nend\n"
         "play p hit at 0\n";
}

// Energy of one channel between two times, in seconds.
double energy(const synth::Audio& audio, int channel, double from, double to) {
  double sum = 0.0;
  for (auto n = std::size_t(from * audio.sampleRate); n < std::size_t(to * audio.sampleRate); ++n) {
    double sample = audio.samples[2 * n + channel];
    sum += sample * sample;
  }
  return sum;
}

TEST(Renderer, LastsUntilTheLastReleaseAndTheTail) {
  synth::Score score = synth::parseScore(pluck(""));
  EXPECT_NEAR(synth::renderedLength(score), 0.1 + 0.05 + 1.0, 1e-9);
  synth::Audio audio = synth::render(score);
  EXPECT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.frames(), std::size_t(std::ceil(1.15 * 44100)));
}

TEST(Renderer, TheSameScoreGivesTheSameSamplesAndTheSeedChangesNoise) {
  const std::string noisy =
      "seed 3\n"
      "instrument n\n  wave noise\n  reverb 0.5\n  echo 0.5\nend\n"
      "phrase hit\n  steps 0.2 C4\nend\n"
      "play n hit at 0\n";
  synth::Audio first = synth::render(synth::parseScore(noisy));
  synth::Audio second = synth::render(synth::parseScore(noisy));
  EXPECT_EQ(first.samples, second.samples);
  std::string reseeded = noisy;
  reseeded.replace(0, 6, "seed 4");
  EXPECT_NE(synth::render(synth::parseScore(reseeded)).samples, first.samples);
}

TEST(Renderer, EdgesAreFadedToSilence) {
  synth::Audio audio =
      synth::render(synth::parseScore(pluck("  reverb 1\n", "tail 0.05\nfade in 0.01 out 0.02\n")));
  EXPECT_EQ(audio.samples[0], 0.0f);
  EXPECT_EQ(audio.samples[1], 0.0f);
  EXPECT_EQ(audio.samples[audio.samples.size() - 2], 0.0f);
  EXPECT_EQ(audio.samples.back(), 0.0f);
}

// The room and the echo are heard only through the instruments' sends.
TEST(Renderer, ReverbAndEchoCarryOnAfterTheNote) {
  const double afterNote = 0.16;  // the note and its release are over
  synth::Audio dry = synth::render(synth::parseScore(pluck("")));
  EXPECT_EQ(energy(dry, 0, afterNote, 1.1), 0.0);

  synth::Audio room = synth::render(synth::parseScore(pluck("  reverb 1\n")));
  EXPECT_GT(energy(room, 0, afterNote, 1.1), 1e-3);
  EXPECT_GT(energy(room, 1, afterNote, 1.1), 1e-3);

  // The first repeat comes on the left after the echo time, the second on the right.
  synth::Audio echo =
      synth::render(synth::parseScore(pluck("  echo 1\n", "echo time 0.4 feedback 0.5\n")));
  EXPECT_GT(energy(echo, 0, 0.4, 0.55), 100 * energy(echo, 0, afterNote, 0.39));
  EXPECT_GT(energy(echo, 0, 0.4, 0.55), 3 * energy(echo, 1, 0.4, 0.55));
  EXPECT_GT(energy(echo, 1, 0.8, 0.95), 3 * energy(echo, 0, 0.8, 0.95));
}

}  // namespace
