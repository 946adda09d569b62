// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_sounds.h"

namespace app {
namespace {

engine::AudioHandle openStream(engine::Audio* audio, const char* file) {
  return audio ? audio->loadStream(file) : engine::AudioHandle{};
}

}  // namespace

GameSounds::GameSounds(engine::Audio* audio)
    : audio_(audio),
      glass1_(openStream(audio, "sounds/glass1.mp3")),
      glass2_(openStream(audio, "sounds/glass2.mp3")),
      error_(openStream(audio, "sounds/error.mp3")),
      click_(openStream(audio, "sounds/click.mp3")),
      touch_(openStream(audio, "sounds/touch.mp3")),
      fan2_(openStream(audio, "sounds/fanfare_2.mp3")) {}

void GameSounds::play(engine::AudioHandle sound, int64_t flag) const {
  if (flag != 1 || !audio_ || !sound) return;
  audio_->play(sound);
}

}  // namespace app
