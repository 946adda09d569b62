// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/menu_scene.h"

#include <algorithm>
#include <iterator>

#include "app/device_identity.h"
#include "app/global_operations.h"
#include "app/integrity_hash.h"
#include "app/key_router.h"
#include "app/l10n.h"
#include "app/saved_game.h"
#include "app/scene_manager.h"
#include "app/sqlite_util.h"
#include "boards/game_sounds.h"
#include "boards/level_config.h"
#include "boards/rules_window.h"
#include "boards/sprite_sheets.h"
#include "menu/game_type_choice.h"
#include "menu/level_choice.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/modal_backdrop.h"

namespace menu {

namespace {

constexpr int kRatePromptAfterGames = 2;
constexpr double kSmallLogoWidth = 118, kSmallLogoHeight = 72;
constexpr double kSmallLogoRight = 185, kSmallLogoAboveBottom = 112;

constexpr double kLogoWidth = 901, kLogoHeight = 252, kLogoAbove = 217;
constexpr double kMottoSize = 30, kMottoAbove = 103;
constexpr double kStartWidth = 372, kStartHeight = 108, kStartAbove = 9, kStartSize = 52;
constexpr double kSettingsWidth = 270, kSettingsHeight = 87, kSettingsBelow = 98;
constexpr double kSettingsSize = 40;
// With a board to continue, CONTINUE takes the settings' place and SETTINGS
// goes one step lower, beside HOW TO PLAY.
constexpr double kContinueBelow = 98, kSettingsBelowContinue = 190;
constexpr const char* kBoardScenes[] = {"game", "relax", "zen", "versusmistake", "versustime"};
constexpr double kRulesBelow = 190, kRulesSize = 36, kSideBySide = 145;
constexpr double kInfoSize = 82, kRatingWidth = 86, kRatingHeight = 84;
constexpr double kCornerInset = 70, kCornerAboveBottom = 60;
constexpr double kPromoRightNarrow = 98, kPromoRightWide = 240;

constexpr double kRateWidth = 530, kRateHeight = 360, kRateAbove = 9;
constexpr double kRatePleaseSize = 40, kRatePleaseAbove = 70;
constexpr double kRateImportantSize = 32, kRateImportantAbove = 20;
constexpr double kRateAnswerSize = 32, kRateAnswerBelow = 85, kRateAnswerSide = 111;
constexpr double kRateAnswerWidth = 210, kRateAnswerHeight = 70;
constexpr const char* kRateInk = "5a3a1e";

// The answer is kept as a row of its own; a reader takes the last one.
void insertRatedRow(app::SettingsStore& store) {
  sqlite3_stmt* raw = nullptr;
  // If the statement can't be prepared, the table stays as it was and the caller isn't told.
  // Finalizing a null statement does nothing, so the early exit needs no check.
  if (sqlite3_prepare_v2(store.db_storage(), "INSERT INTO settings (var, int) VALUES (?, ?)", -1,
                         &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return;
  }
  // SQLITE_STATIC makes SQLite use the text without copying it, which is fine for a literal that
  // outlives the statement.
  sqlite3_bind_text(raw, 1, "rated", -1, SQLITE_STATIC);
  sqlite3_bind_int64(raw, 2, 1);
  sqlite3_step(raw);
  sqlite3_finalize(raw);
}

void labelOn(MenuScene& scene, engine::Group& parent, const engine::DisplayObject& button,
             const std::string& key, double size, double dx = 0, double dy = -1) {
  auto& ctx = scene.context();
  auto label = tinkerloom::newText(&parent, ctx.services.text(key), button.x + dx, button.y + dy,
                                   ctx.layout.fonts.neucha, size);
  label->name = button.name + "-label";
  styleLabel(*label);
}

engine::PlayOptions loopForever() {
  engine::PlayOptions options;
  options.loops = -1;
  return options;
}

}  // namespace

void onRelease(engine::DisplayObject& object, std::function<void()> action) {
  object.addTouchListener([action = std::move(action)](engine::TouchEvent& event) {
    if (event.phase == engine::TouchEvent::Phase::Ended) action();
    return true;
  });
}

std::shared_ptr<MenuScene> MenuScene::create(app::AppContext& ctx, MenuHooks hooks) {
  // The constructor is private, so make_shared can't be used. build() waits until the shared_ptr
  // owns the scene, because weak_from_this() would give an empty pointer inside the constructor
  // and the handlers would never act.
  std::shared_ptr<MenuScene> scene(new MenuScene(ctx, std::move(hooks)));
  scene->build();
  return scene;
}

MenuScene::MenuScene(app::AppContext& ctx, MenuHooks hooks) : ctx_(ctx), hooks_(std::move(hooks)) {}

MenuScene::~MenuScene() {
  // The level choice holds a reference to this scene, so it goes first, while the members are
  // still intact.
  levelChoice_.reset();
  stopMusic();
}

void MenuScene::build() {
  if (ctx_.services.engine->audio) ctx_.services.engine->audio->setAmbientMixing(true);
  iconSheet_ = boards::sheets::icons().open(ctx_.layout.graphicsX2);
  switchSheet_ = boards::sheets::switch_().open(ctx_.layout.graphicsX2);
  readSettings();

  root_ = tinkerloom::newGroup();
  root_->name = "menu";
  bgLayer_ = tinkerloom::newGroup(root_.get());
  decorationsLayer_ = boards::newDecorationsLayer(ctx_, *root_);
  viewLayer_ = tinkerloom::newGroup(root_.get());
  guiLayer_ = tinkerloom::newGroup(root_.get());
  bgLayer_->name = "bgLayer";
  viewLayer_->name = "upper_filed";
  guiLayer_->name = "guiLayer";

  startMusic();
  ctx_.services.translation = &ctx_.services.localization->init();
  ctx_.services.lang = ctx_.services.localization->lang();
  level_conf_ = &boards::level_config::init();
  if (playedGames_ >= kRatePromptAfterGames && rated_ == 0) showRatePrompt();
  drawBackground();
  joinKeys();
  showMainView();
  app::showInterBanner(ctx_);
  decorations_ = boards::startMenuDecorations(ctx_, *decorationsLayer_);
}

void MenuScene::readSettings() {
  auto& store = *ctx_.services.settings;
  current_level_ = ctx_.services.hashes ? app::readLevel(store, *ctx_.services.hashes) : 0;
  current_style_ =
      ctx_.services.hashes ? app::readStyle(store, *ctx_.services.hashes) : app::kDefaultStyle;
  soundFlag_ = store.getSetting("nosound").asNumber() == 1 ? 0 : 1;
  musicFlag_ = store.getSetting("nomusic").asNumber() == 1 ? 0 : 1;
  rated_ = store.getSetting("rated").asNumber();
  playedGames_ = store.getSetting("played_games").asNumber();
}

// ---- Music

void MenuScene::startMusic() {
  auto* audio = ctx_.services.engine->audio;
  if (!audio) return;
  music_ = audio->loadStream(kMenuMusic);
  if (musicFlag_ == 1) musicChannel_ = audio->play(music_, loopForever());
  audio->setVolume(kMenuVolume);
}

void MenuScene::setMusic(bool on) {
  musicFlag_ = on ? 1 : 0;
  auto* audio = ctx_.services.engine->audio;
  if (!audio || !music_) return;
  if (musicChannel_ != 0) audio->stop(musicChannel_);
  musicChannel_ = 0;
  if (!on) return;
  audio->rewind(music_);
  musicChannel_ = audio->play(music_, loopForever());
}

void MenuScene::stopMusic() {
  auto* audio = ctx_.services.engine ? ctx_.services.engine->audio : nullptr;
  if (!audio) return;
  if (musicChannel_ != 0) audio->stop(musicChannel_);
  musicChannel_ = 0;
  if (music_) audio->dispose(music_);
  music_ = {};
}

void MenuScene::click() const {
  boards::sound_click(ctx_, soundFlag_);
}

// ---- Background and rate prompt

void MenuScene::drawBackground() {
  auto background =
      tinkerloom::newImageRect(bgLayer_.get(), ctx_.layout.image("bg1", ".jpg"),
                               kBackgroundAspect * ctx_.layout.height, ctx_.layout.height);
  background->x = ctx_.layout.center_x;
  background->y = ctx_.layout.center_y;
  background->name = "background";
  auto logo = tinkerloom::newImageRect(bgLayer_.get(), ctx_.layout.image("logo-for-main-menu"),
                                       kSmallLogoWidth, kSmallLogoHeight);
  logo->x = ctx_.layout.center_x + kSmallLogoRight;
  logo->y = ctx_.layout.height - kSmallLogoAboveBottom;
  logo->blendMode = engine::BlendMode::Add;
  logo->name = "small-logo";
}

void MenuScene::showRatePrompt() {
  rate_layer_ = tinkerloom::newGroup(root_.get());
  rate_layer_->name = "rate_layer";
  widgets::addOverlay(ctx_, *rate_layer_, "rate-overlay", widgets::Swallow::Touches);

  auto window = tinkerloom::newImageRect(rate_layer_.get(), ctx_.layout.image("rate"), kRateWidth,
                                         kRateHeight);
  window->x = ctx_.layout.center_x;
  window->y = ctx_.layout.center_y - kRateAbove;
  window->name = "rate-window";
  auto text = [&](const std::string& key, double size, double x, double y) {
    auto line = tinkerloom::newText(rate_layer_.get(), ctx_.services.text(key), x, y,
                                    ctx_.layout.fonts.neucha, size);
    line->name = key;
    // Dark ink: the window is pale parchment.
    tinkerloom::setHexColor(*line, kRateInk);
    return line;
  };
  text("rate_please", kRatePleaseSize, ctx_.layout.center_x,
       ctx_.layout.center_y - kRatePleaseAbove);
  std::vector<std::weak_ptr<engine::DisplayObject>> answers;
  text("rate_important", kRateImportantSize, ctx_.layout.center_x,
       ctx_.layout.center_y - kRateImportantAbove);
  const double answerY = ctx_.layout.center_y + kRateAnswerBelow;
  for (bool rate : {false, true}) {
    const double x = ctx_.layout.center_x + (rate ? kRateAnswerSide : -kRateAnswerSide);
    text(rate ? "rate_ok" : "rate_neok", kRateAnswerSize, x, answerY);
    auto area =
        tinkerloom::newRect(rate_layer_.get(), x, answerY, kRateAnswerWidth, kRateAnswerHeight);
    area->alpha = 0;
    area->isHitTestable = true;
    area->name = rate ? "rateGame" : "thanksNo";
    std::weak_ptr<MenuScene> weak = weak_from_this();
    onRelease(*area, [weak, rate] {
      if (auto self = weak.lock()) self->answerRatePrompt(rate);
    });
    answers.push_back(area);
  }
  // Escape is LATER.
  app::joinWindowKeys(
      ctx_, *rate_layer_, *rate_layer_,
      [answers] {
        std::vector<engine::ObjectPtr> targets;
        for (const auto& answer : answers) {
          if (auto shown = answer.lock()) targets.push_back(shown);
        }
        return targets;
      },
      answers.front());
}

std::string MenuScene::reviewAddress() const {
  if (!ctx_.services.rateUrl.empty()) return ctx_.services.rateUrl;
  const app::Platform platform = app::platformFromName(ctx_.services.platformName);
  if (platform == app::Platform::Android) return kAndroidStorePage;
  if (platform == app::Platform::iOS) return kAppStoreReviewPage;
  return {};  // a desktop has no store page of the game
}

void MenuScene::answerRatePrompt(bool openStore) {
  click();
  const std::string address = reviewAddress();
  if (openStore && ctx_.services.engine->ui && !address.empty()) {
    // A store that cannot be opened changes nothing: the answer stands.
    ctx_.services.engine->ui->openUrl(address);
  }
  insertRatedRow(*ctx_.services.settings);
  rated_ = 1;
  rate_layer_->removeSelf();
  rate_layer_.reset();
}

// ---- Views

void MenuScene::clearView() {
  levelChoice_.reset();
  ring_.reset();
  while (viewLayer_->numChildren() > 0) viewLayer_->child(0)->removeSelf();
}

// Removes the first child until none is left, since indices shift as the group shrinks.
void MenuScene::closeWindows() {
  while (guiLayer_->numChildren() > 0) guiLayer_->child(0)->removeSelf();
}

void MenuScene::showRules() {
  boards::showRulesWindow(ctx_, *guiLayer_, soundFlag_);
}

void MenuScene::relayout(double dx) {
  for (auto* layer :
       {bgLayer_.get(), decorationsLayer_.get(), guiLayer_.get(), rate_layer_.get()}) {
    if (layer) app::shiftChildren(*layer, dx);
  }
  widgets::refitOverlays(ctx_, *root_);
  if (auto* layer = dynamic_cast<engine::Container*>(decorationsLayer_.get())) {
    boards::fitDecorations(ctx_, *layer, decorations_.get());
  }
  switch (view_) {
    case View::Main:
      showMainView(Offer::Nothing);
      break;
    case View::GameType:
      showNewGame();
      break;
    case View::Levels:
      showLevelChoice();
      break;
  }
}

void MenuScene::showMainView(Offer offer) {
  clearView();
  view_ = View::Main;
  viewLayer_->alpha = 1;
  auto* view = viewLayer_.get();
  std::weak_ptr<MenuScene> weak = weak_from_this();
  auto act = [weak](void (MenuScene::*what)()) {
    return [weak, what] {
      if (auto self = weak.lock()) (self.get()->*what)();
    };
  };

  auto logo = tinkerloom::newImageRect(view, ctx_.layout.image("logo-" + ctx_.services.lang),
                                       kLogoWidth, kLogoHeight);
  logo->x = ctx_.layout.center_x;
  logo->y = ctx_.layout.center_y - kLogoAbove;
  logo->name = "menu-logo";
  auto motto =
      tinkerloom::newText(view, ctx_.services.text("slogan"), ctx_.layout.center_x,
                          ctx_.layout.center_y - kMottoAbove, ctx_.layout.fonts.neucha, kMottoSize);
  motto->name = "motto";
  styleLabel(*motto);

  auto start = strokeButton(*this, *view, "startgame-stroke", kStartWidth, kStartHeight,
                            ctx_.layout.center_x, ctx_.layout.center_y - kStartAbove);
  start->name = "start-game";
  labelOn(*this, *view, *start, "start_game", kStartSize);
  onRelease(*start, act(&MenuScene::startGame));

  const auto saved = savedBoard();
  if (saved) {
    auto resume = strokeButton(*this, *view, "settings-stroke", kSettingsWidth, kSettingsHeight,
                               ctx_.layout.center_x, ctx_.layout.center_y + kContinueBelow);
    resume->name = "continue-game";
    resume->fields["scene"] = saved->scene;
    labelOn(*this, *view, *resume, "continue_game", kSettingsSize);
    onRelease(*resume, [weak, game = *saved] {
      if (auto self = weak.lock()) {
        self->click();
        self->leave(game.scene, game.params);
      }
    });
  }
  auto settings =
      strokeButton(*this, *view, "settings-stroke", kSettingsWidth, kSettingsHeight,
                   ctx_.layout.center_x - (saved ? kSideBySide : 0),
                   ctx_.layout.center_y + (saved ? kSettingsBelowContinue : kSettingsBelow));
  settings->name = "settings";
  labelOn(*this, *view, *settings, "game_pref", kSettingsSize);
  onRelease(*settings, [weak] {
    auto self = weak.lock();
    if (self && self->hooks_.showSettings) self->hooks_.showSettings(*self);
  });

  auto rules = strokeButton(*this, *view, "settings-stroke", kSettingsWidth, kSettingsHeight,
                            ctx_.layout.center_x + (saved ? kSideBySide : 0),
                            ctx_.layout.center_y + kRulesBelow);
  rules->name = "how-to-play";
  labelOn(*this, *view, *rules, "how_to_play", kRulesSize);
  onRelease(*rules, act(&MenuScene::showRules));

  auto info = strokeButton(*this, *view, "info", kInfoSize, kInfoSize, kCornerInset,
                           ctx_.layout.height - kCornerAboveBottom);
  info->name = "info";
  // The About window opens as the finger goes down; its overlay then takes
  // the rest of the touch, so one touch opens one window.
  info->addTouchListener([weak](engine::TouchEvent& event) {
    auto self = weak.lock();
    if (event.phase == engine::TouchEvent::Phase::Began && self && self->hooks_.showAbout) {
      self->hooks_.showAbout(*self);
    }
    return true;
  });

  // The leaderboard button opens the player's own records.
  auto rating =
      strokeButton(*this, *view, "rating", kRatingWidth, kRatingHeight,
                   ctx_.layout.width - kCornerInset, ctx_.layout.height - kCornerAboveBottom);
  rating->name = "leaderboard";
  onRelease(*rating, [weak] {
    auto self = weak.lock();
    if (self && self->hooks_.showRecords) self->hooks_.showRecords(*self);
  });

  if (hooks_.promoCodeButton) {
    if (auto promo = hooks_.promoCodeButton(*this)) {
      view->insert(promo);
      promo->anchorY = 0;
      promo->y = 0;
      promo->x = app::calculateAdaptivePosition(ctx_, ctx_.layout.width - kPromoRightNarrow,
                                                ctx_.layout.width - kPromoRightWide);
      promo->name = "promo-code";
    }
  }

  newRing();
  if (offer == Offer::Notifications &&
      ctx_.services.settings->getSetting("played_games").asNumber() >= 1 &&
      hooks_.allowNotifications) {
    hooks_.allowNotifications(*this);
  }
}

std::optional<app::SavedGame> MenuScene::savedBoard() const {
  auto saved = app::readSavedGame(ctx_);
  if (!saved || std::find(std::begin(kBoardScenes), std::end(kBoardScenes), saved->scene) ==
                    std::end(kBoardScenes))
    return std::nullopt;
  return saved;
}

void MenuScene::startGame() {
  click();
  showNewGame();
}

void MenuScene::showNewGame() {
  clearView();
  view_ = View::GameType;
  buildGameTypeChoice(*this);
  newRing();
}

void MenuScene::showLevelChoice() {
  clearView();
  view_ = View::Levels;
  levelChoice_ = std::make_unique<LevelChoice>(*this);
  newRing();
}

// ---- Keys

void MenuScene::joinKeys() {
  if (!ctx_.services.keys) return;
  ctx_.services.keys->add(*root_, [weak = weak_from_this()](app::Action action) {
    auto self = weak.lock();
    return self && self->keyAction(action);
  });
}

void MenuScene::newRing() {
  if (!ctx_.services.keys) return;
  ring_ = app::FocusRing::create(ctx_, *viewLayer_, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return std::vector<engine::ObjectPtr>{};
    if (self->levelChoice_) return self->levelChoice_->keyTargets();
    return app::touchTargetsIn(*self->viewLayer_);
  });
}

bool MenuScene::keyAction(app::Action action) {
  if (action == app::Action::Back) {
    // The game-type and level choices go back to the main view through their
    // menu button; the main view has nowhere to go back to.
    for (const auto& child : viewLayer_->children()) {
      if (child->name == "menu-button") {
        app::pressObject(*ctx_.services.engine, *child);
        return true;
      }
    }
    return false;
  }
  if (!ring_) return false;
  if (levelChoice_) return levelChoice_->keyAction(action, *ring_);
  return ring_->handle(action);
}

void MenuScene::startLevel(int level) {
  click();
  leave("game", nlohmann::json{{"level", level}});
}

void MenuScene::leave(const std::string& scene, const nlohmann::json& params) {
  stopMusic();
  if (decorations_) decorations_->cancel();
  while (decorationsLayer_->numChildren() > 0) decorationsLayer_->child(0)->removeSelf();
  if (!ctx_.navigator.changeScene) return;
  if (params.is_object()) {
    ctx_.navigator.changeScene(params, scene);
  } else {
    ctx_.navigator.changeScene(nullptr, scene);
  }
}

}  // namespace menu
