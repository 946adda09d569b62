#include "boards/game_sounds.h"

#include <map>
#include <memory>

namespace boards {
namespace {

engine::AudioHandle openStream(engine::Audio* audio, const char* file) {
  return audio ? audio->loadStream(file) : engine::AudioHandle{};
}

GameSounds& soundsOf(const app::AppContext& ctx) {
  return GameSounds::shared(ctx.services.engine ? ctx.services.engine->audio : nullptr);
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

GameSounds& GameSounds::shared(engine::Audio* audio) {
  // One audio service lives for the whole process; the map only guards
  // against asking with another one.
  static std::map<engine::Audio*, std::unique_ptr<GameSounds>> sounds;
  auto& entry = sounds[audio];
  if (!entry) entry = std::make_unique<GameSounds>(audio);
  return *entry;
}

void GameSounds::play(engine::AudioHandle sound, int64_t flag) const {
  if (flag != 1 || !audio_ || !sound) return;
  audio_->play(sound);
}

void sound_glass1(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_glass1(flag);
}
void sound_glass2(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_glass2(flag);
}
void sound_error(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_error(flag);
}
void sound_click(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_click(flag);
}
void sound_touch(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_touch(flag);
}
void sound_fan2(const app::AppContext& ctx, int64_t flag) {
  soundsOf(ctx).sound_fan2(flag);
}

}  // namespace boards
