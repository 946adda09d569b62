// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/headless/silent_audio.h"
#include "engine/support/sound_files.h"

#include <SDL_mixer.h>

namespace {

using engine_test::Completions;
using engine_test::onChannel;
using engine_test::SoundFiles;
using engine_test::soundThreads;

class SilentAudioTest : public ::testing::Test {
 protected:
  SoundFiles files;
  engine::Engine engine{engine::Engine::ClockMode::Manual};
  engine::SilentAudio audio{engine, files.dir()};
};

TEST_F(SilentAudioTest, ATrackEndsByItselfAfterItsLengthOnTheEngineClock) {
  auto track = audio.loadStream("sounds/short.wav");
  ASSERT_TRUE(track);
  EXPECT_NEAR(audio.durationMs(track), 250, 1);

  Completions done;
  int channel = audio.play(track, {.onComplete = done.callback()});
  ASSERT_NE(channel, 0);
  engine.advance(230);
  EXPECT_TRUE(done.calls.empty());
  EXPECT_TRUE(audio.isPlaying(channel));

  engine.advance(60);
  EXPECT_EQ(done.calls, std::vector<bool>{true});
  EXPECT_FALSE(audio.isPlaying(channel));
}

TEST_F(SilentAudioTest, LoopsAddWholeRepetitionsBeforeTheEnd) {
  auto track = audio.loadStream("sounds/short.wav");
  Completions done;
  audio.play(track, {.loops = 2, .onComplete = done.callback()});
  engine.advance(700);
  EXPECT_TRUE(done.calls.empty());
  engine.advance(100);
  EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST_F(SilentAudioTest, AStoppedTrackReportsStoppedAndNeverCompletes) {
  auto track = audio.loadStream("sounds/short.wav");
  Completions done;
  int channel = audio.play(track, {.onComplete = done.callback()});
  engine.advance(100);
  audio.stop(channel);
  EXPECT_FALSE(audio.isPlaying(channel));
  engine.advance(1000);
  EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST_F(SilentAudioTest, StopWithoutAChannelStopsEveryChannel) {
  auto track = audio.loadStream("sounds/long.wav");
  Completions first, second;
  audio.play(track, {.onComplete = first.callback()});
  audio.play(track, {.onComplete = second.callback()});
  audio.stop();
  engine.advance(50);
  EXPECT_EQ(first.calls, std::vector<bool>{false});
  EXPECT_EQ(second.calls, std::vector<bool>{false});
}

TEST_F(SilentAudioTest, PausedTimeDoesNotCountTowardsTheEnd) {
  auto track = audio.loadStream("sounds/short.wav");
  Completions done;
  audio.play(track, {.onComplete = done.callback()});
  engine.advance(100);
  audio.pauseAll();
  engine.advance(2000);
  EXPECT_TRUE(done.calls.empty());
  audio.resumeAll();
  engine.advance(120);
  EXPECT_TRUE(done.calls.empty());
  engine.advance(60);
  EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST_F(SilentAudioTest, RewindStartsTheTrackAgain) {
  auto track = audio.loadStream("sounds/short.wav");
  Completions done;
  audio.play(track, {.onComplete = done.callback()});
  engine.advance(200);
  audio.rewind(track);
  engine.advance(200);
  EXPECT_TRUE(done.calls.empty());
  engine.advance(80);
  EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST_F(SilentAudioTest, ChannelsAreNumberedFromOneAndABusyChannelIsTakenOver) {
  auto sound = audio.loadSound("sounds/long.wav");
  EXPECT_EQ(audio.play(sound), 1);
  EXPECT_EQ(audio.play(sound), 2);

  Completions replaced;
  EXPECT_EQ(audio.play(sound, {.channel = 5, .onComplete = replaced.callback()}), 5);
  EXPECT_EQ(audio.play(sound, onChannel(5)), 5);
  engine.advance(20);
  EXPECT_EQ(replaced.calls, std::vector<bool>{false});

  EXPECT_EQ(audio.play(sound, onChannel(engine::kAudioChannels + 1)), 0);
  ASSERT_EQ(audio.plays().size(), 4u);
  EXPECT_EQ(audio.plays()[2].file, "sounds/long.wav");
  EXPECT_EQ(audio.plays()[2].channel, 5);
}

TEST_F(SilentAudioTest, TheRecordOfPlaysKeepsOnlyTheRecentOnes) {
  // A long headless run plays thousands of boards; the record must not grow with them.
  // Each play is told apart by its count of repetitions.
  auto sound = audio.loadSound("sounds/short.wav");
  const int kept = static_cast<int>(engine::SilentAudio::kPlaysKept);
  const int total = kept * 3 + 7;
  for (int i = 0; i < total; ++i) {
    engine::PlayOptions options = onChannel(1);
    options.loops = i;
    audio.play(sound, options);
  }
  ASSERT_EQ(audio.plays().size(), engine::SilentAudio::kPlaysKept);
  EXPECT_EQ(audio.plays().front().loops, total - kept);
  EXPECT_EQ(audio.plays().back().loops, total - 1);
}

TEST_F(SilentAudioTest, TheLengthsAreMeasuredWithoutKeepingAMixingThread) {
  auto first = audio.loadStream("sounds/short.wav");
  auto second = audio.loadSound("sounds/long.wav");
  EXPECT_NEAR(audio.durationMs(first), 250, 1);
  EXPECT_NEAR(audio.durationMs(second), 3000, 1);
  engine.runFrame();
  EXPECT_EQ(soundThreads(), 0);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer is still open";
  // A later load measures again.
  EXPECT_NEAR(audio.durationMs(audio.loadStream("sounds/long.wav")), 3000, 1);
}

TEST_F(SilentAudioTest, AMissingFileGivesNoHandleAndNothingPlays) {
  auto missing = audio.loadStream("sounds/missing.mp3");
  EXPECT_FALSE(missing);
  EXPECT_EQ(audio.play(missing), 0);
}

TEST_F(SilentAudioTest, VolumesAreKeptOverallAndPerChannel) {
  audio.setVolume(0.5);
  audio.setVolume(0.25, 3);
  audio.setVolume(7, 4);
  EXPECT_DOUBLE_EQ(audio.volume(), 0.5);
  EXPECT_DOUBLE_EQ(audio.volume(3), 0.25);
  EXPECT_DOUBLE_EQ(audio.volume(4), 1.0);
  EXPECT_DOUBLE_EQ(audio.volume(2), 1.0);
}

}  // namespace
