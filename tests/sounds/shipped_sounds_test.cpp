// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the sound files the build makes for the game: the MP3s under
// resources/sounds/ and the WAVs they were encoded from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "synth/audio_file.h"
#include "synth/loudness.h"
#include "synth/renderer.h"
#include "synth/score_parser.h"

namespace {

struct Sound {
  const char* name;
  bool music;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const Sound& sound, std::ostream* os) {
  *os << sound.name;
}

const Sound kSounds[] = {{"click", false},        {"error", false},  {"fanfare_2", false},
                         {"glass1", false},       {"glass2", false}, {"touch", false},
                         {"music1-splash", true}, {"music2", true},  {"music3", true},
                         {"music4", true}};

std::string mp3Path(const char* name) {
  return std::string(BRIND_RESOURCE_DIR) + "/sounds/" + name + ".mp3";
}

#ifdef BRIND_SOUND_WAV_DIR
std::string wavPath(const char* name) {
  return std::string(BRIND_SOUND_WAV_DIR) + "/" + name + ".wav";
}
#endif

std::string descriptionPath(const char* name) {
  return std::string(BRIND_SOURCE_DIR) + "/assets/sounds/" + name + ".txt";
}

double peakDb(const synth::Audio& audio, std::size_t fromFrame, std::size_t toFrame) {
  float peak = 0.0f;
  for (std::size_t i = fromFrame * audio.channels; i < toFrame * audio.channels; ++i) {
    peak = std::max(peak, std::abs(audio.samples[i]));
  }
  return peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
}

class ShippedSound : public testing::TestWithParam<Sound> {
 protected:
  void SetUp() override {
#ifndef BRIND_SOUND_WAV_DIR
    GTEST_SKIP() << "this build does not generate the assets";
#endif
  }
};

TEST_P(ShippedSound, DecodesAtTheGameRateWithinItsLength) {
  const Sound sound = GetParam();
  synth::Audio audio = synth::readAudio(mp3Path(sound.name));
  EXPECT_EQ(audio.sampleRate, 44100);
  EXPECT_EQ(audio.channels, 2);
  if (sound.music) {
    EXPECT_GE(audio.seconds(), 60.0);
    EXPECT_LE(audio.seconds(), 120.0);
  } else {
    EXPECT_GT(audio.seconds(), 0.03);
    EXPECT_LE(audio.seconds(), 4.0);
  }
}

// Every file at one loudness, and no sample near full scale after encoding.
// A short, sharp effect may stay below the loudness when its peak sits on the
// ceiling; it may never be louder.
TEST_P(ShippedSound, EvenLoudnessAndNoClipping) {
  const Sound sound = GetParam();
  synth::Level level = synth::measure(synth::readAudio(mp3Path(sound.name)));
  EXPECT_LT(level.peakDb, synth::kPeakCeiling + 0.5) << sound.name;
  EXPECT_LT(level.loudness, synth::kTargetLoudness + 1.0) << sound.name;
  const bool heldByTheCeiling = level.peakDb > synth::kPeakCeiling - 0.5;
  if (sound.music || !heldByTheCeiling) {
    EXPECT_GT(level.loudness, synth::kTargetLoudness - 1.0) << sound.name;
  } else {
    EXPECT_GT(level.loudness, synth::kTargetLoudness - 6.0) << sound.name;
  }
}

// Every sound starts from silence and fades back into it, so neither a
// single effect nor the looping menu track and the music cycle click at the
// joins. The encoder smears a sharp attack a little ahead of itself, so the
// MP3's first sample may be a little above silence.
TEST_P(ShippedSound, StartsAndEndsInSilence) {
#ifdef BRIND_SOUND_WAV_DIR
  const Sound sound = GetParam();
  for (const std::string& path : {wavPath(sound.name), mp3Path(sound.name)}) {
    synth::Audio audio = synth::readAudio(path);
    const std::size_t edge = audio.sampleRate / (sound.music ? 20 : 1000);
    ASSERT_GT(audio.frames(), 2 * edge) << path;
    const bool encoded = path.ends_with(".mp3");
    EXPECT_LT(peakDb(audio, 0, 1), encoded ? -30 : -90) << path << ": first sample";
    EXPECT_LT(peakDb(audio, audio.frames() - edge, audio.frames()), -50) << path << ": the end";
    EXPECT_LT(peakDb(audio, audio.frames() - 1, audio.frames()), encoded ? -50 : -90)
        << path << ": last sample";
  }
#endif
}

// The build and a later rendering of the same description agree sample for sample.
TEST_P(ShippedSound, RenderingIsRepeatable) {
#ifdef BRIND_SOUND_WAV_DIR
  const Sound sound = GetParam();
  std::ifstream in(descriptionPath(sound.name));
  ASSERT_TRUE(in) << descriptionPath(sound.name);
  std::stringstream text;
  text << in.rdbuf();
  synth::Audio audio = synth::render(synth::parseScore(text.str()));
  synth::normalise(audio);
  const auto again = std::filesystem::path(testing::TempDir()) / (std::string(sound.name) + ".wav");
  synth::writeWav(again.string(), audio);
  const synth::Audio built = synth::readAudio(wavPath(sound.name));
  const synth::Audio rendered = synth::readAudio(again.string());
  std::filesystem::remove(again);
  ASSERT_EQ(built.frames(), rendered.frames());
  EXPECT_TRUE(built.samples == rendered.samples);
#endif
}

INSTANTIATE_TEST_SUITE_P(EverySound, ShippedSound, testing::ValuesIn(kSounds),
                         [](const testing::TestParamInfo<Sound>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ShippedSounds, TheTwoGlassBreaksDiffer) {
#ifndef BRIND_SOUND_WAV_DIR
  GTEST_SKIP() << "this build does not generate the assets";
#endif
  synth::Audio first = synth::readAudio(mp3Path("glass1"));
  synth::Audio second = synth::readAudio(mp3Path("glass2"));
  const std::size_t frames = std::min(first.frames(), second.frames());
  double difference = 0.0, energy = 0.0;
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    difference += std::pow(first.samples[i] - second.samples[i], 2);
    energy += std::pow(first.samples[i], 2);
  }
  EXPECT_GT(difference, 0.5 * energy);
}

}  // namespace
