// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board screens' scenes for the scene manager.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/scene_manager.h"
#include "screens/board_screen.h"

namespace screens {

// The rules of one mode for one board, from the scene's parameter record.
using RulesFactory =
    std::function<std::unique_ptr<ModeRules>(app::AppContext& ctx, const nlohmann::json& params)>;

// A board scene: every `new` builds a fresh screen from the record; the
// module keeps the newest one alive while the scene manager shows it.
class BoardSceneModule : public app::SceneModule {
 public:
  BoardSceneModule(app::AppContext& ctx, RulesFactory rules);
  std::shared_ptr<engine::Group> newScene(const nlohmann::json& params) override;
  void relayout(double dx) override {
    if (current_) current_->relayout(dx);
  }
  // The screen built last; null before the first `new`.
  BoardScreen* current() const { return current_.get(); }

 private:
  app::AppContext& ctx_;
  RulesFactory rules_;
  std::shared_ptr<BoardScreen> current_;
};

// "game", the campaign; "relax" and "zen", the scoring games.
void registerScenes(app::SceneRegistry& registry);

}  // namespace screens
