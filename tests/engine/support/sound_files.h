// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the sound tests share: a folder of silent sound files laid out as the
// game's resources, and the record of what a play's completion callbacks said.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine_test {

// Writes a silent 16-bit mono WAV file of the given length.
void writeWav(const std::filesystem::path& path, int milliseconds);

// sounds/short.wav (250 ms) and sounds/long.wav (3 s), removed at the end.
class SoundFiles {
 public:
  SoundFiles();
  ~SoundFiles();
  SoundFiles(const SoundFiles&) = delete;
  SoundFiles& operator=(const SoundFiles&) = delete;
  std::string dir() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

// The threads of this process that SDL's audio mixes on.
int soundThreads();

inline engine::PlayOptions onChannel(int channel) {
  engine::PlayOptions options;
  options.channel = channel;
  return options;
}

// What the completion callbacks of one play reported.
struct Completions {
  std::vector<bool> calls;
  std::function<void(bool)> callback() {
    return [this](bool completed) { calls.push_back(completed); };
  }
};

}  // namespace engine_test
