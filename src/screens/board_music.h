// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The music of a board screen: four tracks opened when the screen is built,
// a random one 100 ms later, then the cycle 1, 2, 3, 4, 1 with a 100 ms pause
// after each track that ends by itself. A track stopped because the screen is
// left starts nothing.
#include <array>
#include <memory>

#include "engine/engine.h"

namespace screens {

inline constexpr std::array<const char*, 4> kBoardTracks = {
    "sounds/music1-splash.mp3", "sounds/music2.mp3", "sounds/music3.mp3", "sounds/music4.mp3"};
inline constexpr double kMusicPauseMs = 100;
inline constexpr double kMusicVolume = 0.5;

class BoardMusic {
 public:
  // Opens the tracks on engine.audio (nothing plays without one) and sets the
  // overall volume; with music on, the first track starts 100 ms from now.
  BoardMusic(engine::Engine& engine, bool musicOn);
  ~BoardMusic();  // stops the music and closes the tracks
  BoardMusic(const BoardMusic&) = delete;
  BoardMusic& operator=(const BoardMusic&) = delete;

  // Stops the channel and every pending start; nothing plays afterwards.
  void stop();
  // 1..4 while a track plays or is about to follow, 0 before the first and after stop.
  int currentTrack() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace screens
