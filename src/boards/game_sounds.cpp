// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/game_sounds.h"

#include "app/game_sounds.h"

namespace boards {
namespace {

template <void (app::GameSounds::*sound)(int64_t) const>
void playFrom(const app::AppContext& ctx, int64_t flag) {
  if (ctx.services.sounds) (ctx.services.sounds->*sound)(flag);
}

}  // namespace

void sound_glass1(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_glass1>(ctx, flag);
}
void sound_glass2(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_glass2>(ctx, flag);
}
void sound_error(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_error>(ctx, flag);
}
void sound_click(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_click>(ctx, flag);
}
void sound_touch(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_touch>(ctx, flag);
}
void sound_fan2(const app::AppContext& ctx, int64_t flag) {
  playFrom<&app::GameSounds::sound_fan2>(ctx, flag);
}

}  // namespace boards
