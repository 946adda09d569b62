// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows of the duels: the hand-over screen's panel, the window at the
// end of a turn and the duel result.
#include <cstdint>
#include <functional>
#include <string>

#include "app/app_context.h"
#include "screens/result_window.h"

namespace screens {

// "Play until first mistake" over "Player 2, get ready!" (an address takes its comma), Start on the
// left, Menu on the right. Player 2 also reads the score to beat, player 1's.
ResultWindow handOverWindow(const app::AppContext& ctx, const std::string& headerKey, int player,
                            int64_t scoreToBeat, std::function<void()> start,
                            std::function<void()> menu);

// "Player 1:" over the turn's points line, with Continue in the middle.
ResultWindow endOfTurnWindow(const app::AppContext& ctx, int player, int64_t score,
                             std::function<void()> carryOn);

// "Player 1 wins the game!" or "Draw!", the two scores as "14 : 9", Rematch (the
// same duel again, from player 1's hand-over) and Menu.
ResultWindow duelResultWindow(const app::AppContext& ctx, int64_t player1Score,
                              int64_t player2Score, std::function<void()> rematch,
                              std::function<void()> menu);

// "Player 1", "Игрок 2".
std::string playerName(const app::AppContext& ctx, int player);

}  // namespace screens
