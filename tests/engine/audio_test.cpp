// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/silent_audio.h"
#include "engine/sdl/audio.h"

#include <SDL_mixer.h>

namespace {

namespace fs = std::filesystem;

// Writes a silent 16-bit mono WAV file of the given length.
void writeWav(const fs::path& path, int milliseconds) {
  const uint32_t rate = 22050;
  // Integer division drops the fraction: 250 ms gives 22050 * 250 / 1000 = 5512 samples, just
  // under 250 ms, which is why the length is checked with a tolerance. The product is 32-bit and
  // would wrap for lengths beyond about 194 seconds.
  const uint32_t samples = rate * milliseconds / 1000;
  const uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  // Writes the bytes as they lie in memory. WAV fields are little-endian, so this relies on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
  // samples. For the short file that is 36 + 11024 = 11060.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, then bytes per sample frame, then bits per sample; the three must agree with
  // 16-bit mono.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  std::vector<char> silence(dataBytes, 0);
  out.write(silence.data(), silence.size());
}

// A folder of sound files that looks like the game's resources.
class SoundFiles {
 public:
  // The process id keeps test programs running at the same time out of each other's folders.
  SoundFiles() : dir_(fs::temp_directory_path() / ("brind-audio-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "sounds");
    writeWav(dir_ / "sounds/short.wav", 250);
    writeWav(dir_ / "sounds/long.wav", 3000);
  }
  ~SoundFiles() { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

engine::PlayOptions onChannel(int channel) {
  engine::PlayOptions options;
  options.channel = channel;
  return options;
}

// What the completion callbacks of one play reported.
struct Completions {
  // One entry per call, so comparing the whole vector checks both what was reported and that it
  // was reported once.
  std::vector<bool> calls;
  std::function<void(bool)> callback() {
    // The callback holds the address of this object, which must therefore stay in place while a
    // play can still report.
    return [this](bool completed) { calls.push_back(completed); };
  }
};

class SilentAudioTest : public ::testing::Test {
 protected:
  // The order of these members matters: audio is built from the two above it and is destroyed
  // before them, so the files outlive whatever plays them.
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
  // 230 ms falls short of the 250 ms track; the 60 ms further down bring the clock to 290, past
  // its end.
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
  // Two loops are two repetitions after the first pass, so 3 * 250 = 750 ms: nothing at 700, done
  // at 800.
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
  // Runs well past the natural end, where a track that was still being timed would add a second
  // report.
  engine.advance(1000);
  EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST_F(SilentAudioTest, StopWithoutAChannelStopsEveryChannel) {
  auto track = audio.loadStream("sounds/long.wav");
  Completions first, second;
  audio.play(track, {.onComplete = first.callback()});
  audio.play(track, {.onComplete = second.callback()});
  audio.stop();
  // The reports are read only after the clock has moved, so the test holds whether stop reports at
  // once or in the next step.
  engine.advance(50);
  EXPECT_EQ(first.calls, std::vector<bool>{false});
  EXPECT_EQ(second.calls, std::vector<bool>{false});
}

TEST_F(SilentAudioTest, PausedTimeDoesNotCountTowardsTheEnd) {
  auto track = audio.loadStream("sounds/short.wav");
  Completions done;
  audio.play(track, {.onComplete = done.callback()});
  engine.advance(100);
  // 100 ms have played and 150 remain. The 2000 paused ones must not count: 120 more make 220,
  // still short, and 60 more make 280.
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
  // Without the rewind the track would end at 250 ms. Started again at 200, it has played 200 at
  // the next check and 280 at the last.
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

  // A channel past the last is refused with 0 and leaves no record, so the record below holds the
  // four plays on channels 1, 2, 5 and 5.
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
  // Fills the record several times over and ends off a multiple of its size. The kept plays are
  // the last ones, with loops from total - kept to total - 1.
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

// The names of this process's threads that SDL's audio mixes on.
int soundThreads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("SDLAudio")) ++count;
  }
  return count;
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
  // A volume above 1 is cut to 1. Channel 2, never set, also reads 1 and not the overall 0.5, as
  // the two kinds are stored apart.
  audio.setVolume(7, 4);
  EXPECT_DOUBLE_EQ(audio.volume(), 0.5);
  EXPECT_DOUBLE_EQ(audio.volume(3), 0.25);
  EXPECT_DOUBLE_EQ(audio.volume(4), 1.0);
  EXPECT_DOUBLE_EQ(audio.volume(2), 1.0);
}

// The real mixer on SDL's dummy driver, which plays in real time without a
// sound card: completions really come from the mixer's thread.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces a driver already set in the environment, and must come before the mixer is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio = engine::SdlAudio::create(engine, files.dir());
    if (!audio) GTEST_SKIP() << "no audio device, not even the dummy one";
  }

  // Runs frames until the callbacks have reported, or gives up after a while.
  bool waitFor(const Completions& done, size_t count) {
    // Measured on the real clock, since the mixer plays in real time while the engine's own clock
    // is manual. The limit turns a lost report into a failed test instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done.calls.size() < count && std::chrono::steady_clock::now() < deadline) {
      engine.runFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done.calls.size() >= count;
  }

  SoundFiles files;
  engine::Engine engine{engine::Engine::ClockMode::Manual};
  // A pointer because opening can fail. As the last member it is closed before the engine and the
  // files go.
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
  // Both plays last 3 seconds, so a false report here comes from the stop and not from a natural
  // end.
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
  // The second stream lasts 250 ms and the first 3000, so the first should still have most of its
  // length left when this wait returns.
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
  // SetUp already holds an open mixer; a second one is refused with null.
  EXPECT_EQ(engine::SdlAudio::create(engine, files.dir()), nullptr);
}

}  // namespace
