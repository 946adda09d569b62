// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/saved_game.h"

#include "app/integrity_hash.h"

namespace app {

namespace {

// Over the scene and the record as one text: a record moved to another scene fails too.
std::string checkOf(const IntegrityHash& hashes, const std::string& scene,
                    const nlohmann::json& params) {
  return hashes.enhash(std::string(kSavedGameKey) + ":" + scene + ":" + params.dump());
}

}  // namespace

void storeSavedGame(const AppContext& ctx, const SavedGame& game) {
  if (!ctx.services.settings || !ctx.services.hashes) return;
  const nlohmann::json row = {{"scene", game.scene},
                              {"params", game.params},
                              {"check", checkOf(*ctx.services.hashes, game.scene, game.params)}};
  ctx.services.settings->replaceTexts({{kSavedGameKey, row.dump()}});
}

void forgetSavedGame(const AppContext& ctx) {
  if (!ctx.services.settings) return;
  // Nothing to write when nothing is kept: a board without one costs no write.
  const auto kept = ctx.services.settings->getText(kSavedGameKey);
  if (!kept || kept->empty()) return;
  ctx.services.settings->replaceTexts({{kSavedGameKey, ""}});
}

std::optional<SavedGame> readSavedGame(const AppContext& ctx) {
  if (!ctx.services.settings || !ctx.services.hashes) return std::nullopt;
  const auto text = ctx.services.settings->getText(kSavedGameKey);
  if (!text || text->empty()) return std::nullopt;
  const auto row = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!row.is_object()) return std::nullopt;
  const auto scene = row.find("scene");
  const auto params = row.find("params");
  const auto check = row.find("check");
  if (scene == row.end() || !scene->is_string() || scene->get<std::string>().empty() ||
      params == row.end() || !params->is_object() || check == row.end() || !check->is_string()) {
    return std::nullopt;
  }
  SavedGame game{scene->get<std::string>(), *params};
  if (*check != checkOf(*ctx.services.hashes, game.scene, game.params)) return std::nullopt;
  return game;
}

}  // namespace app
