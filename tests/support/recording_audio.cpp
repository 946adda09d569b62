// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_audio.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace brind_test {

engine::AudioHandle RecordingAudio::load(const std::string& file) {
  files.push_back(file);
  return engine::AudioHandle{static_cast<int>(files.size())};
}

std::string RecordingAudio::fileOf(engine::AudioHandle handle) const {
  if (handle.id < 1 || static_cast<size_t>(handle.id) > files.size()) return {};
  return files[static_cast<size_t>(handle.id - 1)];
}

int RecordingAudio::play(engine::AudioHandle handle, engine::PlayOptions options) {
  std::string file = fileOf(handle);
  if (file.empty()) return 0;
  const int channel = options.channel != 0 ? options.channel : nextChannel_++;
  plays.push_back({file, channel, options.loops});
  playing_[channel] = {std::move(file), std::move(options)};
  return channel;
}

void RecordingAudio::stop(int channel) {
  std::vector<int> stopped;
  for (const auto& [number, sound] : playing_) {
    if (channel == 0 || number == channel) stopped.push_back(number);
  }
  for (const int number : stopped) {
    auto options = std::move(playing_[number].options);
    playing_.erase(number);
    if (options.onComplete) options.onComplete(false);
  }
}

void RecordingAudio::finish(int channel) {
  auto found = playing_.find(channel);
  if (found == playing_.end()) throw std::logic_error("nothing plays on that channel");
  auto options = std::move(found->second.options);
  playing_.erase(found);
  if (options.onComplete) options.onComplete(true);
}

std::vector<std::string> RecordingAudio::nowPlaying() const {
  std::vector<std::string> out;
  for (const auto& [channel, sound] : playing_) out.push_back(sound.file);
  return out;
}

int RecordingAudio::timesPlayed(const std::string& file) const {
  return static_cast<int>(
      std::count_if(plays.begin(), plays.end(), [&](const Play& p) { return p.file == file; }));
}

std::vector<std::string> RecordingAudio::musicPlayed() const {
  std::vector<std::string> music;
  for (const auto& play : plays) {
    if (play.file.starts_with("sounds/music")) music.push_back(play.file);
  }
  return music;
}

void RecordingAudio::clearRecords() {
  plays.clear();
  rewound.clear();
  disposed.clear();
  playing_.clear();
  overall = 1;
  ambient = false;
}

}  // namespace brind_test
