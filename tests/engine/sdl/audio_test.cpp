// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/sdl/audio.h"
#include "engine/support/sound_files.h"

#include <SDL_mixer.h>

namespace {

using engine_test::Completions;
using engine_test::onChannel;
using engine_test::SoundFiles;
using engine_test::soundThreads;

// The real mixer on SDL's dummy driver, which plays in real time without a
// sound card: completions really come from the mixer's thread.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio = engine::SdlAudio::create(engine, files.dir());
    if (!audio) GTEST_SKIP() << "no audio device, not even the dummy one";
  }

  // Runs frames until the callbacks have reported, or gives up after a while.
  bool waitFor(const Completions& done, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done.calls.size() < count && std::chrono::steady_clock::now() < deadline) {
      engine.runFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done.calls.size() >= count;
  }

  SoundFiles files;
  engine::Engine engine{engine::Engine::ClockMode::Manual};
  std::unique_ptr<engine::SdlAudio> audio;
};

TEST_F(SdlAudioTest, AStreamThatEndsByItselfReportsCompleted) {
  auto track = audio->loadStream("sounds/short.wav");
  ASSERT_TRUE(track);
  Completions done;
  int channel = audio->play(track, {.onComplete = done.callback()});
  ASSERT_NE(channel, 0);
  EXPECT_TRUE(audio->isPlaying(channel));
  ASSERT_TRUE(waitFor(done, 1));
  EXPECT_EQ(done.calls, std::vector<bool>{true});
  EXPECT_FALSE(audio->isPlaying(channel));
}

TEST_F(SdlAudioTest, StoppedSoundsAndStreamsReportStopped) {
  auto track = audio->loadStream("sounds/long.wav");
  auto effect = audio->loadSound("sounds/long.wav");
  Completions music, sound;
  int musicChannel = audio->play(track, {.onComplete = music.callback()});
  int soundChannel = audio->play(effect, {.onComplete = sound.callback()});
  ASSERT_NE(musicChannel, 0);
  ASSERT_NE(soundChannel, 0);
  EXPECT_NE(musicChannel, soundChannel);
  audio->stop(musicChannel);
  audio->stop(soundChannel);
  ASSERT_TRUE(waitFor(music, 1));
  ASSERT_TRUE(waitFor(sound, 1));
  // Late reports from the mixer's thread about the halted sounds change nothing.
  for (int i = 0; i < 10; ++i) engine.runFrame();
  EXPECT_EQ(music.calls, std::vector<bool>{false});
  EXPECT_EQ(sound.calls, std::vector<bool>{false});
}

TEST_F(SdlAudioTest, ASecondStreamPlaysBesideTheFirstInsteadOfCuttingItOff) {
  auto first = audio->loadStream("sounds/long.wav");
  auto second = audio->loadStream("sounds/short.wav");
  Completions firstDone, secondDone;
  int firstChannel = audio->play(first, {.onComplete = firstDone.callback()});
  int secondChannel = audio->play(second, {.onComplete = secondDone.callback()});
  ASSERT_NE(secondChannel, 0);
  ASSERT_TRUE(waitFor(secondDone, 1));
  EXPECT_EQ(secondDone.calls, std::vector<bool>{true});
  EXPECT_TRUE(firstDone.calls.empty());
  EXPECT_TRUE(audio->isPlaying(firstChannel));
}

// Long enough for the device's last buffers to have been heard.
void waitOutTheTail() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(SdlAudioTest, ASilentGameLetsTheDeviceGoAndTheNextSoundOpensItWhole) {
  auto click = audio->loadStream("sounds/short.wav");
  ASSERT_TRUE(click);
  Completions first;
  ASSERT_NE(audio->play(click, {.onComplete = first.callback()}), 0);
  EXPECT_EQ(audio->rest(), std::numeric_limits<double>::infinity()) << "closed while playing";
  ASSERT_TRUE(waitFor(first, 1));
  // Just after the end the device waits for its buffers to be heard.
  const double again = audio->rest();
  EXPECT_GT(again, 0);
  EXPECT_LT(again, 1000);
  EXPECT_TRUE(audio->isDeviceOpen());
  waitOutTheTail();
  EXPECT_EQ(audio->rest(), std::numeric_limits<double>::infinity());
  EXPECT_FALSE(audio->isDeviceOpen());
  EXPECT_EQ(soundThreads(), 0);

  // Set while closed, the volume holds once the device is back.
  audio->setVolume(0.5, 3);
  Completions second;
  ASSERT_EQ(audio->play(click, {.channel = 3, .onComplete = second.callback()}), 3);
  EXPECT_TRUE(audio->isDeviceOpen());
  EXPECT_TRUE(audio->isPlaying(3));
  EXPECT_EQ(Mix_Volume(2, -1), MIX_MAX_VOLUME / 2);
  ASSERT_TRUE(waitFor(second, 1));
  EXPECT_EQ(second.calls, std::vector<bool>{true}) << "the first sound after opening was lost";

  // A sound loaded while closed opens the device to be decoded and plays.
  waitOutTheTail();
  audio->rest();
  ASSERT_FALSE(audio->isDeviceOpen());
  auto effect = audio->loadSound("sounds/short.wav");
  ASSERT_TRUE(effect);
  Completions third;
  ASSERT_NE(audio->play(effect, {.onComplete = third.callback()}), 0);
  ASSERT_TRUE(waitFor(third, 1));
  EXPECT_EQ(third.calls, std::vector<bool>{true});
}

TEST_F(SdlAudioTest, APausedSoundKeepsTheDeviceToGoOnWhereItStopped) {
  auto track = audio->loadStream("sounds/long.wav");
  Completions done;
  int channel = audio->play(track, {.onComplete = done.callback()});
  ASSERT_NE(channel, 0);
  audio->pauseAll();
  waitOutTheTail();
  EXPECT_EQ(audio->rest(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(audio->isDeviceOpen());
  audio->resumeAll();
  EXPECT_TRUE(audio->isPlaying(channel));
  audio->stop(channel);
  ASSERT_TRUE(waitFor(done, 1));
  EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST_F(SdlAudioTest, OnlyOneMixerIsOpenAtATime) {
  EXPECT_EQ(engine::SdlAudio::create(engine, files.dir()), nullptr);
}

}  // namespace
