// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's short sounds as the screens play them: through the sounds the
// application keeps in the context (app/game_sounds.h); a context without
// them (or without audio) plays nothing. A sound plays only when the screen's
// flag is exactly 1.
#include <cstdint>

#include "app/app_context.h"

namespace boards {

void sound_glass1(const app::AppContext& ctx, int64_t flag);  // a pair is made
void sound_glass2(const app::AppContext& ctx, int64_t flag);  // a pair is made
void sound_error(const app::AppContext& ctx, int64_t flag);   // two tiles do not pair
void sound_click(const app::AppContext& ctx, int64_t flag);   // a button is pressed
void sound_touch(const app::AppContext& ctx, int64_t flag);   // a tile (de)selected
void sound_fan2(const app::AppContext& ctx, int64_t flag);    // a board is cleared

}  // namespace boards
