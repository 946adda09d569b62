// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/scene_registration.h"

#include <string>
#include <vector>

#include "boards/backgrounds.h"

#include "screens/campaign_rules.h"
#include "screens/relax_rules.h"
#include "screens/versus_mistake.h"
#include "screens/versus_time.h"
#include "screens/zen_rules.h"

namespace screens {

BoardSceneModule::BoardSceneModule(app::AppContext& ctx, RulesFactory rules)
    : ctx_(ctx), rules_(std::move(rules)) {}

std::shared_ptr<engine::Group> BoardSceneModule::newScene(const nlohmann::json& params) {
  // The screen being replaced has left already; whatever of it still runs
  // holds it weakly and stops with it.
  current_ = BoardScreen::create(ctx_, rules_(ctx_, params), params);
  return current_->root();
}

namespace {

// What a board screen draws from its first frame: background, stones, the
// bar's pictures and the falling decoration; and the frame of the pop-ups
// that name a pair's category and of the loading window its menu button opens.
std::vector<std::string> boardPictures(app::AppContext& ctx) {
  const int64_t style = boards::backgroundStyle(ctx);
  std::vector<std::string> files = {boards::backgroundImage(ctx, style),
                                    ctx.layout.image("stone"),
                                    ctx.layout.image("icons"),
                                    ctx.layout.image("ind-bg"),
                                    ctx.layout.image("help-" + ctx.services.lang),
                                    ctx.layout.image("restart-" + ctx.services.lang),
                                    ctx.layout.image("menu-button"),
                                    ctx.layout.image("popup-window")};
  if (std::string decoration = boards::decorationImage(ctx, style); !decoration.empty()) {
    files.push_back(decoration);
  }
  return files;
}

}  // namespace

void registerScenes(app::SceneRegistry& registry) {
  for (const char* board : {"game", "versusmistake", "versustime", "relax", "zen"}) {
    registry.addPictures(board, boardPictures);
  }
  registry.add("game", [](app::AppContext& ctx) {
    return std::make_unique<BoardSceneModule>(ctx, makeCampaignRules);
  });
  registry.add("versusmistake", [](app::AppContext& ctx) {
    return std::make_unique<BoardSceneModule>(ctx, makeVersusMistakeRules);
  });
  registry.add("versustime", [](app::AppContext& ctx) {
    return std::make_unique<BoardSceneModule>(ctx, makeVersusTimeRules);
  });
  registry.add("relax", [](app::AppContext& ctx) {
    return std::make_unique<BoardSceneModule>(ctx, makeRelaxRules);
  });
  registry.add("zen", [](app::AppContext& ctx) {
    return std::make_unique<BoardSceneModule>(ctx, makeZenRules);
  });
}

}  // namespace screens
