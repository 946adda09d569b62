#include "screens/scene_registration.h"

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
  current_ = BoardScreen::create(ctx_, rules_(ctx_, params));
  return current_->root();
}

void registerScenes(app::SceneRegistry& registry) {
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
