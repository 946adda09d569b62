// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main menu: a fixed background with falling flowers, the menu music and
// one of three views (the main view, the game-type choice, the level choice)
// in the content layer, with a rate prompt above them once the player has
// played a little. The menu is left only by starting a game mode.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/key_bindings.h"
#include "app/saved_game.h"
#include "boards/falling_decorations.h"
#include "boards/level_config.h"
#include "engine/display.h"
#include "menu/menu_hooks.h"

namespace menu {

inline constexpr const char* kMenuMusic = "sounds/music1-splash.mp3";
inline constexpr double kMenuVolume = 0.5;
inline constexpr double kBackgroundAspect = 1.7779947916666667;

class LevelChoice;

class MenuScene : public std::enable_shared_from_this<MenuScene> {
 public:
  // The scene's `new`: builds everything and returns the scene; root() is
  // its display group.
  static std::shared_ptr<MenuScene> create(app::AppContext& ctx, MenuHooks hooks = {});
  ~MenuScene();
  MenuScene(const MenuScene&) = delete;
  MenuScene& operator=(const MenuScene&) = delete;

  const std::shared_ptr<engine::Group>& root() const { return root_; }
  engine::Group& bgLayer() const { return *bgLayer_; }
  engine::Group& decorationsLayer() const { return *decorationsLayer_; }
  engine::Group& viewLayer() const { return *viewLayer_; }
  engine::Group& guiLayer() const { return *guiLayer_; }
  // Null once the rate prompt was answered (or when it was never due).
  engine::Group* rate_layer() const { return rate_layer_.get(); }

  app::AppContext& context() const { return ctx_; }
  int64_t soundFlag() const { return soundFlag_; }
  int64_t musicFlag() const { return musicFlag_; }
  int64_t current_level() const { return current_level_; }
  int64_t current_style() const { return current_style_; }
  int64_t rated() const { return rated_; }
  // The icon and switch sheets at the screen's resolution.
  const std::shared_ptr<const engine::SpriteSheet>& iconSheet() const { return iconSheet_; }
  const std::shared_ptr<const engine::SpriteSheet>& switchSheet() const { return switchSheet_; }

  // For the settings window: switches the menu music on (from its beginning)
  // or off, and the click sound; the caller stores the flags.
  void setMusic(bool on);
  void setSound(bool on) { soundFlag_ = on ? 1 : 0; }
  void setStyle(int64_t style) { current_style_ = style; }
  bool isMusicPlaying() const { return musicChannel_ != 0; }

  // The three views; each replaces what the view layer shows. The main view
  // offers the notification popup unless it is only drawn again (the player
  // chose another language).
  enum class Offer { Notifications, Nothing };
  void showMainView(Offer offer = Offer::Notifications);
  void startGame();
  void showNewGame();
  void showLevelChoice();
  // The screen took another width (ctx.layout holds it): the background,
  // the decorations and the open window move with the centre, and the view
  // shown is built again for the new width.
  void relayout(double dx);
  // Empties guiLayer (the close area of the settings and About windows).
  void closeWindows();
  // HOW TO PLAY: the rules window, in guiLayer like the other windows.
  void showRules();

  // Stops the music and the decorations, then changes to `scene`.
  void leave(const std::string& scene, const nlohmann::json& params = nullptr);
  void startLevel(int level);
  void click() const;
  // The board the player quit in the middle of, which CONTINUE brings back.
  std::optional<app::SavedGame> savedBoard() const;

  // The campaign's levels as the level choice shows them; the game's own
  // table unless another was put in its place (tests use short tables).
  const boards::level_config::LevelTable& level_conf() const { return *level_conf_; }
  void useLevelTable(const boards::level_config::LevelTable& table) { level_conf_ = &table; }

  // The level choice while it is shown, else null.
  LevelChoice* levelChoice() const { return levelChoice_.get(); }
  // The keyboard's ring over the buttons of the view shown.
  const app::FocusRing* focusRing() const { return ring_.get(); }

  // What RATE opens: the service setting rate_url when set, else the
  // platform's store page; empty on a desktop without the setting.
  std::string reviewAddress() const;
  // The store addresses the rate prompt opens.
  static constexpr const char* kAndroidStorePage = "market://details?id=com.brindlewick.hd";
  static constexpr const char* kAppStoreReviewPage =
      "itms-apps://itunes.apple.com/app/brindlewick-hd?action=write-review";

 private:
  MenuScene(app::AppContext& ctx, MenuHooks hooks);
  void build();
  void readSettings();
  void startMusic();
  void stopMusic();
  void showRatePrompt();
  void answerRatePrompt(bool openStore);
  void drawBackground();
  void clearView();
  void joinKeys();
  bool keyAction(app::Action action);
  void newRing();
  enum class View { Main, GameType, Levels };
  View view_ = View::Main;

  app::AppContext& ctx_;
  MenuHooks hooks_;
  std::shared_ptr<engine::Group> root_, bgLayer_, decorationsLayer_, viewLayer_, guiLayer_;
  std::shared_ptr<engine::Group> rate_layer_;
  std::shared_ptr<const engine::SpriteSheet> iconSheet_, switchSheet_;
  int64_t soundFlag_ = 1, musicFlag_ = 1;
  int64_t current_level_ = 0, current_style_ = 1, rated_ = 0, playedGames_ = 0;
  engine::AudioHandle music_;
  int musicChannel_ = 0;
  std::unique_ptr<boards::FallingDecorations> decorations_;
  std::unique_ptr<LevelChoice> levelChoice_;
  std::shared_ptr<app::FocusRing> ring_;
  const boards::level_config::LevelTable* level_conf_ = nullptr;
};

// A touch handler that acts once the touch ends and consumes every phase.
void onRelease(engine::DisplayObject& object, std::function<void()> action);

}  // namespace menu
