// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound on SDL2_mixer.
//
// Channels, the same in every Audio of this engine: the game sees channels
// 1..kAudioChannels; 0 in play() means "the first free one", 0 in stop(),
// setVolume() and volume() means "all of them" / "overall".
//
// SDL_mixer plays one Mix_Music at a time and any number of Mix_Chunks on its
// own channels. Here a channel is one slot that holds either:
//  - a sound (loadSound) as a Mix_Chunk on mixer channel (channel - 1), or
//  - a stream (loadStream) as the Mix_Music. The game plays at most one music
//    stream at a time; should a second stream start while the music is taken,
//    it is decoded whole and plays as a chunk on its channel instead, so a
//    stream never cuts off another one.
// Every play starts at the beginning of the file; rewind() restarts a stream
// that is playing. The device is let go by rest() once the game has been
// silent for a moment and opened again before the next sound. Completion callbacks come from the
// mixer's thread and are handed to the event thread with Engine::post.
#include <memory>
#include <string>

#include "engine/services.h"

namespace engine {

inline constexpr int kAudioChannels = 32;

class SdlAudio : public Audio {
 public:
  // Opens the default audio device; nullptr when there is none (or another
  // SdlAudio is open: the mixer is one per process). Relative file names are
  // looked up under resourceDir ("sounds/click.mp3").
  static std::unique_ptr<SdlAudio> create(Engine& engine, const std::string& resourceDir);
  ~SdlAudio() override;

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
  double rest() override;
  // Whether the sound device is held now.
  bool isDeviceOpen() const;

  struct State;

 private:
  explicit SdlAudio(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
