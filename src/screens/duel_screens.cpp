// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/duel_screens.h"

#include <utility>

#include "screens/relax_rules.h"

namespace screens {

namespace {

constexpr double kHeaderSize = 46;
constexpr double kLineSize = 42;
constexpr double kScoresSize = 56;

ResultWindow panelAtCentre(const app::AppContext& ctx, nlohmann::json fields) {
  ResultWindow window;
  window.fields = std::move(fields);
  window.centerY = ctx.layout.center_y;
  return window;
}

}  // namespace

std::string playerName(const app::AppContext& ctx, int player) {
  return ctx.services.text("player") + std::to_string(player);
}

ResultWindow handOverWindow(const app::AppContext& ctx, const std::string& headerKey, int player,
                            int64_t scoreToBeat, std::function<void()> start,
                            std::function<void()> menu) {
  auto window = panelAtCentre(ctx, {{"result", "hand-over"}, {"player", player}});
  window.name = "hand-over-window";
  window.lines = {{ctx.services.text(headerKey), kHeaderSize},
                  {playerName(ctx, player) + ", " + ctx.services.text("get_ready"), kLineSize}};
  window.buttons = {{"window-start-button", ctx.services.text("start"), std::move(start)},
                    {"window-menu-button", ctx.services.text("menu"), std::move(menu)}};
  if (player == 2) {
    window.mark = ctx.services.text("score_to_beat") + std::to_string(scoreToBeat);
    window.markName = "score-to-beat";
    window.fields["score_to_beat"] = scoreToBeat;
  }
  return window;
}

ResultWindow endOfTurnWindow(const app::AppContext& ctx, int player, int64_t score,
                             std::function<void()> carryOn) {
  auto window =
      panelAtCentre(ctx, {{"result", "end-of-turn"}, {"player", player}, {"score", score}});
  window.lines = {{playerName(ctx, player) + ":", kHeaderSize},
                  {pointsLine(ctx, score), kLineSize}};
  window.buttons = {{"window-continue-button", ctx.services.text("continue"), std::move(carryOn)}};
  // No menu button here: Escape goes on to the hand-over (or the result),
  // whose own Escape leads to the menu.
  window.backButton = "window-continue-button";
  return window;
}

ResultWindow duelResultWindow(const app::AppContext& ctx, int64_t player1Score,
                              int64_t player2Score, std::function<void()> rematch,
                              std::function<void()> menu) {
  auto window = panelAtCentre(
      ctx, {{"result", "duel"}, {"player1_score", player1Score}, {"player2_score", player2Score}});
  window.name = "duel-result-window";
  std::string header = ctx.services.text("draw");
  if (player1Score != player2Score) {
    header =
        playerName(ctx, player1Score > player2Score ? 1 : 2) + " " + ctx.services.text("wins_game");
  }
  window.lines = {
      {header, kHeaderSize},
      {std::to_string(player1Score) + " : " + std::to_string(player2Score), kScoresSize}};
  window.buttons = {{"window-rematch-button", ctx.services.text("rematch"), std::move(rematch)},
                    {"window-menu-button", ctx.services.text("menu"), std::move(menu)}};
  return window;
}

}  // namespace screens
