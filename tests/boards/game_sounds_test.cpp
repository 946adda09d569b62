/*
 * Checks GameSounds against a fake audio engine that writes down which files are opened and which
 * are played. Opening a stream hands out a numbered handle, and playing that handle looks the file
 * name up again, so the tests compare names. A table pairs file names with member functions, and
 * one test walks it with several flags; the other covers the shared instance and the lack of an
 * engine.
 */
#include "boards/game_sounds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records what is opened and played.
class RecordingAudio : public engine::Audio {
 public:
  std::vector<std::string> streams;
  std::vector<std::string> played;

  engine::AudioHandle loadSound(const std::string& file) override {
    ADD_FAILURE() << "effects are opened as streams: " << file;
    return {};
  }
  engine::AudioHandle loadStream(const std::string& file) override {
    streams.push_back(file);
    // Ids start at 1, so the file opened third gets id 3 and play finds it at index 2.
    return {static_cast<int>(streams.size())};
  }
  void dispose(engine::AudioHandle) override {}
  int play(engine::AudioHandle handle, engine::PlayOptions = {}) override {
    played.push_back(streams.at(static_cast<size_t>(handle.id - 1)));
    return 1;
  }
  void stop(int) override {}
  void rewind(engine::AudioHandle) override {}
  void setVolume(double, int) override {}
  double volume(int) const override { return 1; }
  bool isPlaying(int) const override { return false; }
  void pauseAll() override {}
  void resumeAll() override {}
};

using Operation = void (boards::GameSounds::*)(int64_t) const;

const std::map<std::string, Operation> kOperations = {
    {"sounds/glass1.mp3", &boards::GameSounds::sound_glass1},
    {"sounds/glass2.mp3", &boards::GameSounds::sound_glass2},
    {"sounds/error.mp3", &boards::GameSounds::sound_error},
    {"sounds/click.mp3", &boards::GameSounds::sound_click},
    {"sounds/touch.mp3", &boards::GameSounds::sound_touch},
    {"sounds/fanfare_2.mp3", &boards::GameSounds::sound_fan2},
};

TEST(GameSounds, EachOperationPlaysItsOwnFileOnlyWhenTheFlagIsOne) {
  RecordingAudio audio;
  const boards::GameSounds sounds(&audio);
  EXPECT_EQ(audio.streams.size(), 6u);
  for (const auto& [file, operation] : kOperations) {
    // 2 and -1 tell a comparison with 1 from a plain non-zero check, which would play for both.
    for (const int64_t silent : {0, 2, -1}) {
      (sounds.*operation)(silent);
      EXPECT_TRUE(audio.played.empty()) << file << " with flag " << silent;
    }
    (sounds.*operation)(1);
    EXPECT_EQ(audio.played, std::vector<std::string>{file});
    // Without this the next operation's silent flags would find the earlier file still listed.
    audio.played.clear();
  }
}

TEST(GameSounds, TheStreamsAreOpenedOncePerAudioAndNothingPlaysWithoutOne) {
  RecordingAudio audio;
  boards::GameSounds::shared(&audio).sound_click(1);
  boards::GameSounds::shared(&audio).sound_touch(1);
  EXPECT_EQ(audio.streams.size(), 6u);
  EXPECT_EQ(audio.played, (std::vector<std::string>{"sounds/click.mp3", "sounds/touch.mp3"}));

  app::AppContext noEngine;
  boards::sound_fan2(noEngine, 1);  // no engine, no audio: silence, not a crash
  boards::GameSounds(nullptr).sound_error(1);
}

}  // namespace
