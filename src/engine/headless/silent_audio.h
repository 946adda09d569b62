// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound for headless runs: nothing is heard, but every sound still lasts as
// long as its file, counted on the engine clock, and reports its end the way
// SdlAudio does. So music that chains track after track, or a screen that
// waits for a fanfare, behaves the same with a manual clock (and advance()
// in a test moves it). Channels are numbered as in SdlAudio.
//
// Lengths are measured with SDL_mixer on the "dummy" audio driver, which
// needs no sound card. A missing or undecodable file gives no handle, as in
// SdlAudio; should the mixer not open at all, every file counts as 0 ms long.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/audio.h"
#include "engine/services.h"

namespace engine {

class SilentAudio : public Audio {
 public:
  SilentAudio(Engine& engine, std::string resourceDir);
  ~SilentAudio() override;
  SilentAudio(const SilentAudio&) = delete;
  SilentAudio& operator=(const SilentAudio&) = delete;

  AudioHandle loadSound(const std::string& file) override;
  AudioHandle loadStream(const std::string& file) override;
  void dispose(AudioHandle handle) override;
  int play(AudioHandle handle, PlayOptions options = {}) override;
  void stop(int channel = 0) override;
  void rewind(AudioHandle handle) override;
  void setVolume(double volume, int channel = 0) override;
  double volume(int channel = 0) const override;
  bool isPlaying(int channel) const override;
  void pauseAll() override;
  void resumeAll() override;

  // How long one play of a loaded file lasts, ms.
  double durationMs(AudioHandle handle) const;

  // The most recent plays that started, oldest first, for tests that check which
  // sound was made; older ones are let go so that a long run stays the same size.
  static constexpr std::size_t kPlaysKept = 256;
  struct PlayRecord {
    std::string file;  // as the game named it
    int channel = 0;
    int loops = 0;
    double time = 0;  // engine ms
  };
  const std::deque<PlayRecord>& plays() const { return plays_; }

  struct State;

 private:
  AudioHandle load(const std::string& file, bool stream);
  std::shared_ptr<State> state_;
  std::deque<PlayRecord> plays_;
};

}  // namespace engine
