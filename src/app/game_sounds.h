// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's short sounds, opened once per audio service as streams and owned
// by the application (the context's `services.sounds`). Each plays only when
// the caller's sound flag is exactly 1 (the screen's flag from `nosound`); any
// other value counts as off. Without an audio service nothing plays.
#include <cstdint>

#include "engine/services.h"

namespace app {

class GameSounds {
 public:
  // Opens the six files on `audio` (which may be null).
  explicit GameSounds(engine::Audio* audio);

  void sound_glass1(int64_t flag) const { play(glass1_, flag); }  // a pair is made
  void sound_glass2(int64_t flag) const { play(glass2_, flag); }  // a pair is made
  void sound_error(int64_t flag) const { play(error_, flag); }    // two tiles do not pair
  void sound_click(int64_t flag) const { play(click_, flag); }    // a button is pressed
  void sound_touch(int64_t flag) const { play(touch_, flag); }    // a tile (de)selected
  void sound_fan2(int64_t flag) const { play(fan2_, flag); }      // a board is cleared

 private:
  void play(engine::AudioHandle sound, int64_t flag) const;

  engine::Audio* audio_;
  engine::AudioHandle glass1_, glass2_, error_, click_, touch_, fan2_;
};

}  // namespace app
