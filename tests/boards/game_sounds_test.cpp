// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/game_sounds.h"

#include "app/game_sounds.h"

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

using Operation = void (app::GameSounds::*)(int64_t) const;

const std::map<std::string, Operation> kOperations = {
    {"sounds/glass1.mp3", &app::GameSounds::sound_glass1},
    {"sounds/glass2.mp3", &app::GameSounds::sound_glass2},
    {"sounds/error.mp3", &app::GameSounds::sound_error},
    {"sounds/click.mp3", &app::GameSounds::sound_click},
    {"sounds/touch.mp3", &app::GameSounds::sound_touch},
    {"sounds/fanfare_2.mp3", &app::GameSounds::sound_fan2},
};

TEST(GameSounds, EachOperationPlaysItsOwnFileOnlyWhenTheFlagIsOne) {
  RecordingAudio audio;
  const app::GameSounds sounds(&audio);
  EXPECT_EQ(audio.streams.size(), 6u);
  for (const auto& [file, operation] : kOperations) {
    for (const int64_t silent : {0, 2, -1}) {
      (sounds.*operation)(silent);
      EXPECT_TRUE(audio.played.empty()) << file << " with flag " << silent;
    }
    (sounds.*operation)(1);
    EXPECT_EQ(audio.played, std::vector<std::string>{file});
    audio.played.clear();
  }
}

TEST(GameSounds, ScreensPlayThroughTheContextsSoundsAndNothingWithoutThem) {
  RecordingAudio audio;
  const app::GameSounds sounds(&audio);
  app::AppContext ctx;
  ctx.services.sounds = &sounds;
  boards::sound_click(ctx, 1);
  boards::sound_touch(ctx, 1);
  boards::sound_error(ctx, 0);
  EXPECT_EQ(audio.streams.size(), 6u) << "the streams are opened once, not per sound";
  EXPECT_EQ(audio.played, (std::vector<std::string>{"sounds/click.mp3", "sounds/touch.mp3"}));

  app::AppContext noSounds;
  boards::sound_fan2(noSounds, 1);  // no sounds, no audio: silence, not a crash
  app::GameSounds(nullptr).sound_error(1);
  EXPECT_EQ(audio.played.size(), 2u);
}

}  // namespace
