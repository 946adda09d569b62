// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An audio service that records what it is asked to open, play, stop and
// rewind. Nothing ends by itself: a test says when a sound finishes.
#include <map>
#include <string>
#include <vector>

#include "engine/services.h"

namespace brind_test {

class RecordingAudio : public engine::Audio {
 public:
  struct Play {
    std::string file;
    int channel;
    int loops;
  };
  engine::AudioHandle loadSound(const std::string& file) override { return load(file); }
  engine::AudioHandle loadStream(const std::string& file) override { return load(file); }
  void dispose(engine::AudioHandle handle) override { disposed.push_back(fileOf(handle)); }
  int play(engine::AudioHandle handle, engine::PlayOptions options = {}) override;
  // A stopped sound's onComplete hears that it did not finish.
  void stop(int channel = 0) override;
  void rewind(engine::AudioHandle handle) override { rewound.push_back(fileOf(handle)); }
  void setVolume(double volume, int channel = 0) override {
    if (channel == 0) overall = volume;
  }
  double volume(int) const override { return overall; }
  bool isPlaying(int channel) const override { return playing_.count(channel) > 0; }
  void pauseAll() override {}
  void resumeAll() override {}
  void setAmbientMixing(bool ambient) override { this->ambient = ambient; }

  // The sound on `channel` ends by itself; its onComplete hears so.
  void finish(int channel);

  // Files playing now, by channel.
  std::vector<std::string> nowPlaying() const;
  int timesPlayed(const std::string& file) const;
  // Files started, in order, that live under "sounds/music".
  std::vector<std::string> musicPlayed() const;
  // Forgets what was played and stops everything quietly (handles stay valid).
  void clearRecords();

  std::vector<std::string> files;  // by handle id - 1
  std::vector<Play> plays;
  std::vector<std::string> rewound, disposed;
  double overall = 1;
  bool ambient = false;

 private:
  struct Playing {
    std::string file;
    engine::PlayOptions options;
  };
  engine::AudioHandle load(const std::string& file);
  std::string fileOf(engine::AudioHandle handle) const;
  std::map<int, Playing> playing_;  // by channel
  int nextChannel_ = 1;
};

}  // namespace brind_test
