// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/support/sound_files.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace engine_test {

namespace fs = std::filesystem;

void writeWav(const fs::path& path, int milliseconds) {
  const uint32_t rate = 22050;
  const uint32_t samples = rate * milliseconds / 1000;
  const uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  std::vector<char> silence(dataBytes, 0);
  out.write(silence.data(), silence.size());
}

SoundFiles::SoundFiles()
    : dir_(fs::temp_directory_path() / ("brind-audio-" + std::to_string(::getpid()))) {
  fs::create_directories(dir_ / "sounds");
  writeWav(dir_ / "sounds/short.wav", 250);
  writeWav(dir_ / "sounds/long.wav", 3000);
}

SoundFiles::~SoundFiles() {
  fs::remove_all(dir_);
}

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

}  // namespace engine_test
