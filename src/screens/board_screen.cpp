// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/board_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "app/device_identity.h"
#include "app/key_router.h"
#include "app/saved_game.h"
#include "app/scene_manager.h"
#include "boards/backgrounds.h"
#include "boards/board_generator.h"
#include "boards/game_sounds.h"
#include "boards/loading_window.h"
#include "boards/pair_rules.h"
#include "boards/popup_layer.h"
#include "boards/rules_window.h"
#include "boards/sprite_sheets.h"
#include "engine/saturating.h"
#include "screens/first_board_guide.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/clock_text.h"
#include "widgets/modal_backdrop.h"

namespace screens {

namespace {

namespace sheets = boards::sheets;

constexpr double kMenuButtonSize = 63;
constexpr double kIndicatorWidth = 229, kIndicatorHeight = 64;
constexpr double kBarButtonWidth = 228, kBarButtonHeight = 63;
constexpr double kBarGap = 16;
constexpr double kStopwatchOffset = -88;  // from the panel's centre
// The pause window's controls, from the screen's centre.
constexpr double kPauseSwitchesBelow = -42, kPauseRulesBelow = 14, kPauseRulesScale = 0.7;
constexpr double kPauseSoundsLeft = -205, kPauseMusicLeft = 20;
constexpr double kPauseLabelSize = 28, kPauseSwitchGap = 10;
constexpr double kPauseSwitchScale = 0.55, kPauseSwitchWidth = 157 * kPauseSwitchScale;
constexpr double kClockOffset = -38;

// Channels go from the range 0 to 255 to the range 0 to 1; the colour is opaque.
engine::Color toColor(Rgb colour) {
  return {colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1};
}

// The sequences are named by lookName because setLook picks them by that same name; a look added
// to the enumeration needs an entry here too.
std::vector<engine::SpriteSequence> stoneLooks() {
  const auto& stone = sheets::stone();
  return {sheets::frameSequence(stone, lookName(Look::Normal), "stone-def"),
          sheets::frameSequence(stone, lookName(Look::Selected), "stone-def"),
          sheets::frameSequence(stone, lookName(Look::Wrong), "stone-def"),
          sheets::frameSequence(stone, lookName(Look::Broken), "stone-bro")};
}

// Buttons and tiles act when the touch is released, so one press triggers one action.
bool isEnd(const engine::TouchEvent& event) {
  return event.phase == engine::TouchEvent::Phase::Ended;
}

}  // namespace

const char* lookName(Look look) {
  switch (look) {
    case Look::Normal:
      return "normal";
    case Look::Selected:
      return "selected";
    case Look::Wrong:
      return "wrong";
    case Look::Broken:
      return "broken";
  }
  return "normal";
}

std::string hexOf(Rgb colour) {
  // Six digits and the terminator need seven bytes. The masks hold each channel to two digits:
  // 255, 128, 0 becomes "ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", colour.r & 0xff, colour.g & 0xff,
                colour.b & 0xff);
  return text;
}

std::pair<double, double> tileCentre(const app::AppContext& ctx, int index) {
  const int column = (index - 1) / kRows + 1;
  const int row = (index - 1) % kRows + 1;
  return {ctx.layout.center_x + (column - 2.5) * kColumnSpacing,
          ctx.layout.center_y - kFieldRaise + (row - 4) * kRowSpacing};
}

// ---- Building ----------------------------------------------------------------

BoardScreen::BoardScreen(app::AppContext& ctx, std::unique_ptr<ModeRules> rules)
    : ctx_(ctx), rules_(std::move(rules)) {}

BoardScreen::~BoardScreen() {
  // Timers of this screen must not outlive it; the guards would stop them
  // anyway, cancelling keeps the timer list short.
  cancelClock();
  if (suspendListener_) ctx_.services.engine->removeSuspendListener(suspendListener_);
  if (quitListener_) ctx_.services.engine->removeQuitListener(quitListener_);
}

std::shared_ptr<BoardScreen> BoardScreen::create(app::AppContext& ctx,
                                                 std::unique_ptr<ModeRules> rules,
                                                 const nlohmann::json& params) {
  std::shared_ptr<BoardScreen> screen(new BoardScreen(ctx, std::move(rules)));
  screen->build(params);
  return screen;
}

void BoardScreen::build(const nlohmann::json& params) {
  if (ctx_.services.engine->audio) ctx_.services.engine->audio->setAmbientMixing(true);
  buildLayers();
  soundOn_ = ctx_.services.settings->getSetting("nosound").asNumber() != 1;
  musicOn_ = ctx_.services.settings->getSetting("nomusic").asNumber() != 1;
  style_ = boards::backgroundStyle(ctx_);
  startTime_ = ctx_.services.engine->wallSeconds();
  music_ = std::make_unique<BoardMusic>(*ctx_.services.engine, musicOn_);
  const bool board = rules_->hasBoard();
  const auto resume = board ? BoardResume::from(params) : std::nullopt;
  int seconds = rules_->clockSeconds();
  if (resume && seconds > 0 && resume->timeLeft) seconds = *resume->timeLeft;
  if (board && seconds > 0) startClock(seconds);

  boards::addBackground(ctx_, *bgLayer_, style_);
  if (board) {
    if (resume) {
      entries_ = resume->words;
    } else {
      entries_ = rules_->boardWords(
          *this, boards::generateWords(ctx_, *shuffleLayer_, rules_->highestCategoryTier()));
    }
    buildBoard();
    buildBar();
    joinKeys();
    if (resume) restore(*resume);
    startGuide();
  } else {
    rules_->addScreenContent(*this);
  }
  decorations_ = boards::startFallingDecorations(ctx_, *decorationsLayer_, style_);
  keepForLater();
}

void BoardScreen::buildLayers() {
  root_ = tinkerloom::newGroup();
  root_->name = "board-screen";
  auto layer = [this](const char* name) {
    auto group = tinkerloom::newGroup(root_.get());
    group->name = name;
    return group;
  };
  bgLayer_ = layer("bgLayer");
  decorationsLayer_ = boards::newDecorationsLayer(ctx_, *root_);
  gameLayer_ = layer("gameLayer");
  messagesLayer_ = layer("messagesLayer");
  guiLayer_ = layer("guiLayer");
  topLayer_ = layer("topLayer");
  shuffleLayer_ = layer("shuffleLayer");
  shuffleLayer_->alpha = 0;
}

void BoardScreen::buildBoard() {
  marksLayer_ = tinkerloom::newGroup(gameLayer_.get());
  marksLayer_->name = "marks";
  for (int i = 1; i <= boards::kBoardTiles && i <= static_cast<int>(entries_.size()); ++i) {
    addTile(i, entries_[static_cast<size_t>(i - 1)]);
  }
  // Above every stone and word, so that no neighbour covers a badge.
  gameLayer_->insert(marksLayer_);
}

// The board as it was kept: the stones gone stay gone, its wrong pairs, hint,
// seconds and clock go on, and the mode takes back its score. What the kept
// board was about to find out (the last wrong pair used the allowance, no pair
// is left) comes at once.
void BoardScreen::restore(const BoardResume& resume) {
  continued_ = kept_ = true;
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (resume.active[boards::slotOf(i)]) continue;
    auto& tile = editableTile(i);
    tile.active = false;
    setLook(i, Look::Broken);
    tile.sprite->alpha = tile.word_text->alpha = 0;
    syncFields(i);
    ++moves_;
  }
  moves_ = moves_ / 2 + resume.errors;
  errorCount_ = resume.errors;
  if (resume.hintUsed) {
    hintUsed_ = true;
    hintButton_->alpha = kDimmedAlpha;
    hintButton_->fields["used"] = true;
    for (const int tile : resume.hinted) {
      if (tileAt(tile).active) setWordColour(tile, kHintColour);
    }
  }
  startTime_ = engine::saturatingSub(startTime_, resume.seconds);
  // The clock was already running: it shows its time at once, not "∞".
  if (clockRunning() && clockText_) clockText_->setText(widgets::clockText(timeLeft_));
  rules_->restorePlayState(*this, resume.play);
  if (errorCount_ > 0) rules_->wrongPairCounted(*this);
  check_end();
}

nlohmann::json BoardScreen::continuationRecord() const {
  BoardResume resume;
  resume.words = entries_;
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    resume.active[boards::slotOf(i)] = tileAt(i).active;
    const auto& colour = tileAt(i).word_text->fields["colour"];
    if (tileAt(i).active && colour == hexOf(kHintColour)) resume.hinted.push_back(i);
  }
  resume.errors = engine::saturatingAdd(errorCount_, wrongPending_);
  resume.hintUsed = hintUsed_;
  resume.seconds = std::max<int64_t>(secondsOnBoard(), 0);
  if (clockRunning()) resume.timeLeft = timeLeft_;
  resume.play = rules_->playState(*this);
  auto record = rules_->boardRecord();
  record[kResumeField] = resume.toJson();
  return record;
}

void BoardScreen::keepForLater() {
  if (!isPlaying() || !rules_->hasBoard() || !hasProgress()) return;
  app::storeSavedGame(ctx_, {rules_->scene(), continuationRecord()});
  kept_ = true;
}

void BoardScreen::forgetKept() {
  if (!kept_) return;
  kept_ = false;
  app::forgetSavedGame(ctx_);
}

void BoardScreen::addTile(int index, const boards::BoardEntry& entry) {
  boards::Tile& tile = editableTile(index);
  tile.index = index;
  tile.active = true;
  tile.correct_cat = entry.correct_cat;
  tile.categories = entry.categories;

  const auto [x, y] = tileCentre(ctx_, index);
  tile.sprite = engine::newSprite(gameLayer_.get(), sheets::stone().open(ctx_.layout.graphicsX2),
                                  stoneLooks());
  tile.sprite->x = x;
  tile.sprite->y = y;
  tile.sprite->blendMode = engine::BlendMode::Multiply;
  tile.sprite->name = "tile-" + std::to_string(index);
  tile.sprite->addTouchListener(guardedTouch(index));

  auto word = tinkerloom::newText(gameLayer_.get(), entry.word, x, y - kWordRaise,
                                  ctx_.layout.fonts.neucha, kWordSize);
  word->name = "word-" + std::to_string(index);
  // A long word is scaled evenly so that it keeps 3 units to spare on each side.
  const double room = tile.sprite->width();
  wordFit_[boards::slotOf(index)] = 1;
  if (word->width() + 2 * kWordMargin > room) {
    wordFit_[boards::slotOf(index)] = room / (word->width() + 2 * kWordMargin);
    tinkerloom::setScale(*word, wordFit_[boards::slotOf(index)]);
  }
  tile.word_text = word;
  addMarks(index);
  setLook(index, Look::Normal);
  setWordColour(index, kNormalColour);
}

void BoardScreen::addMarks(int index) {
  const auto centre = tileCentre(ctx_, index);
  const double x = centre.first, y = centre.second;
  const auto& sprite = *tileAt(index).sprite;
  const double halfW = sprite.width() / 2, halfH = sprite.height() / 2;
  auto& marks = marks_[boards::slotOf(index)];
  const std::string number = std::to_string(index);
  marks.outline = tinkerloom::newRoundedRect(
      marksLayer_.get(), x, y, sprite.width() * kSelectedRise + 2 * kOutlineMargin,
      sprite.height() * kSelectedRise + 2 * kOutlineMargin, 22);
  marks.outline->fill = engine::Color{0, 0, 0, 0};
  marks.outline->strokeColor = toColor(kOutlineColour);
  marks.outline->strokeWidth = kOutlineStroke;
  marks.outline->name = "outline-" + number;
  auto badge = [&](const char* picture, double dx, const std::string& name) {
    auto mark = tinkerloom::newImageRect(marksLayer_.get(), ctx_.layout.image(picture), kMarkSize,
                                         kMarkSize);
    mark->x = x + dx;
    mark->y = y - halfH + kMarkInsetY;
    mark->name = name;
    return mark;
  };
  marks.cross = badge("mark-cross", halfW - kMarkInsetX, "cross-" + number);
  marks.bulb = badge("mark-bulb", -(halfW - kMarkInsetX), "bulb-" + number);
}

// The marks follow the look and the word's colour, so each state shows its
// shape exactly while it shows its colour.
void BoardScreen::syncMarks(int index) {
  auto& marks = marks_[boards::slotOf(index)];
  const auto& tile = tileAt(index);
  if (!marks.outline || !tile.sprite || !tile.word_text) return;
  const std::string look = tile.sprite->fields.value("look", "normal");
  const bool hinted = tile.word_text->fields.value("colour", "") == hexOf(kHintColour);
  marks.outline->isVisible = look == lookName(Look::Selected);
  marks.cross->isVisible = look == lookName(Look::Wrong);
  marks.bulb->isVisible = hinted && look == lookName(Look::Normal);
  std::string shown = marks.outline->isVisible ? "outline"
                      : marks.cross->isVisible ? "cross"
                      : marks.bulb->isVisible  ? "bulb"
                                               : "";
  tile.sprite->fields["mark"] = shown;
}

engine::TouchListener BoardScreen::guardedTouch(int index) {
  return [weak = weak_from_this(), index](engine::TouchEvent& event) {
    auto self = weak.lock();
    if (!self) return false;
    if (isEnd(event)) {
      self->button_click(index);
      if (self->guide_ && !self->guide_->follow(self->tiles_, self->selected_))
        self->guide_.reset();
    }
    return true;
  };
}

void BoardScreen::startGuide() {
  if (!rules_->showsGuide() ||
      ctx_.services.settings->getSetting(kGuideSeenSetting).asNumber() == 1) {
    return;
  }
  if (const auto pair = FirstBoardGuide::pickPair(tiles_)) {
    guide_ = std::make_unique<FirstBoardGuide>(ctx_, *guiLayer_, *pair);
  }
}

// The action is a member function called through a weak pointer, so a button that outlasts the
// screen does nothing.
engine::ObjectPtr BoardScreen::addBarButton(const std::string& name, const std::string& file,
                                            double width, double height, double x, double y,
                                            void (BoardScreen::*action)()) {
  auto button = tinkerloom::newImageRect(gameLayer_.get(), file, width, height);
  button->x = x;
  button->y = y;
  button->name = name;
  button->addTouchListener([weak = weak_from_this(), action](engine::TouchEvent& event) {
    if (auto self = weak.lock(); self && isEnd(event)) ((*self).*action)();
    return true;
  });
  return button;
}

void BoardScreen::buildBar() {
  const double y = ctx_.layout.height - kBarRaise;
  const double total = kMenuButtonSize + kIndicatorWidth + 2 * kBarButtonWidth + 3 * kBarGap;
  double left = ctx_.layout.center_x - total / 2;
  const bool pauseButton = app::isDesktop(app::platformFromName(ctx_.services.platformName));
  barLeft_ = left;
  barRight_ = left + total + (pauseButton ? kBarGap + kMenuButtonSize : 0);
  auto next = [&left](double width) {
    const double centre = left + width / 2;
    left += width + kBarGap;
    return centre;
  };

  addBarButton("menu-button", ctx_.layout.image("menu-button"), kMenuButtonSize, kMenuButtonSize,
               next(kMenuButtonSize), y, &BoardScreen::menuPressed);

  const double panelX = next(kIndicatorWidth);
  auto panel = tinkerloom::newImageRect(gameLayer_.get(), ctx_.layout.image("ind-bg"),
                                        kIndicatorWidth, kIndicatorHeight);
  panel->x = panelX;
  panel->y = y;
  panel->name = "indicator-panel";
  const auto& icons = sheets::icons();
  auto stopwatch = engine::newSprite(gameLayer_.get(), icons.open(ctx_.layout.graphicsX2),
                                     {sheets::frameSequence(icons, "stopwatch", "stopwatch")});
  stopwatch->x = panelX + kStopwatchOffset;
  stopwatch->y = y;
  stopwatch->name = "stopwatch";
  auto clock = tinkerloom::newText(gameLayer_.get(), widgets::kNoClockText, panelX + kClockOffset,
                                   y, ctx_.layout.fonts.neucha, kClockTextSize);
  tinkerloom::setColor(*clock, kClockColour.r, kClockColour.g, kClockColour.b);
  clock->name = "clock";
  clockText_ = clock;
  rules_->addIndicators(*this, *gameLayer_, panelX, y);

  hintButton_ =
      addBarButton("hint-button", ctx_.layout.image("help-" + ctx_.services.lang), kBarButtonWidth,
                   kBarButtonHeight, next(kBarButtonWidth), y, &BoardScreen::hintPressed);
  addBarButton("restart-button", ctx_.layout.image("restart-" + ctx_.services.lang),
               kBarButtonWidth, kBarButtonHeight, next(kBarButtonWidth), y,
               &BoardScreen::restartPressed);
  if (pauseButton) addPauseButton(next(kMenuButtonSize), y);
}

std::shared_ptr<tinkerloom::Text> BoardScreen::addBarNote(BarSide side, const std::string& name) {
  const double y = ctx_.layout.height - kBarRaise;
  const bool left = side == BarSide::Left;
  const double x = left ? barLeft_ - kBarGap : barRight_ + kBarGap;
  auto note =
      tinkerloom::newText(gameLayer_.get(), "", x, y, ctx_.layout.fonts.neucha, kBarNoteSize);
  note->anchorX = left ? 1 : 0;
  note->name = name;
  note->fields["room"] =
      std::max(left ? barLeft_ - 2 * kBarGap : ctx_.layout.width - barRight_ - 2 * kBarGap, 0.0);
  tinkerloom::setColor(*note, 255, 244, 214);
  // Straight on the background, light on a dark shadow reads on sky and grass.
  tinkerloom::addShadow(*note, 2, 2, note->font(), 30, 22, 12, 0.9);
  return note;
}

void setBarNote(tinkerloom::Text& note, const std::string& text) {
  const double room = note.fields.value("room", 0.0);
  note.setText(text);
  tinkerloom::setScale(note, 1);
  const double scale = note.width() > room && note.width() > 0 ? room / note.width() : 1;
  tinkerloom::setScale(note, scale);
  if (note.shadow) {
    note.shadow->setText(text);
    note.shadow->xScale = note.shadow->yScale = scale;
  }
}

// ---- Tile looks ----------------------------------------------------------------

void BoardScreen::setLook(int index, Look look) {
  auto& tile = editableTile(index);
  tile.sprite->setSequence(lookName(look));
  tile.sprite->fields["look"] = lookName(look);
  const double rise = look == Look::Selected ? kSelectedRise : 1;
  tile.sprite->xScale = tile.sprite->yScale = rise;
  tile.word_text->xScale = tile.word_text->yScale = wordFit_[boards::slotOf(index)] * rise;
  syncMarks(index);
}

void BoardScreen::setWordColour(int index, Rgb colour) {
  auto& word = *editableTile(index).word_text;
  word.fill = toColor(colour);
  word.fields["colour"] = hexOf(colour);
  syncMarks(index);
  syncFields(index);
}

void BoardScreen::syncFields(int index) {
  const auto& tile = tileAt(index);
  auto& fields = tile.sprite->fields;
  fields["index"] = tile.index;
  fields["active"] = tile.active ? 1 : 0;  // the driver's dump reads a number
  fields["correct_cat"] = tile.correct_cat;
  fields["categories"] = tile.categories;
  fields["word"] = tile.word_text->text();
}

// ---- Taps ------------------------------------------------------------------------

void BoardScreen::button_click(int index) {
  if (!isPlaying() || index < 1 || index > boards::kBoardTiles) return;
  if (!tileAt(index).active) return;

  if (selected_ == 0) {
    selected_ = index;
    setLook(index, Look::Selected);
    setWordColour(index, kSelectedColour);
    boards::sound_touch(ctx_, soundFlag());
    return;
  }
  if (selected_ == index) {
    boards::sound_touch(ctx_, soundFlag());
    setLook(index, Look::Normal);
    setWordColour(index, kNormalColour);
    selected_ = 0;
    return;
  }

  const int first = selected_;
  setLook(index, Look::Selected);
  setWordColour(index, kSelectedColour);
  selected_ = 0;
  ++moves_;
  if (boards::check_pair(ctx_, first, index, tiles_, *messagesLayer_, fieldX(), fieldY()) == 1) {
    rules_->pairMade(*this);
    if (ctx_.services.engine->random().between(1, 2) == 1) {
      boards::sound_glass1(ctx_, soundFlag());
    } else {
      boards::sound_glass2(ctx_, soundFlag());
    }
    for (const int number : {first, index}) {
      setLook(number, Look::Broken);
      editableTile(number).active = false;
      syncFields(number);
    }
    ctx_.services.engine->performWithDelay(
        kPairFollowUpMs,
        guarded([first, index](BoardScreen& self) { self.pairFollowUp(first, index); }));
    keepForLater();
  } else {
    boards::sound_error(ctx_, soundFlag());
    for (const int tile : {first, index}) {
      setLook(tile, Look::Wrong);
      setWordColour(tile, kWrongColour);
      wiggle(tile);
    }
    rules_->wrongPairMade(*this);
    ++wrongPending_;
    ctx_.services.engine->performWithDelay(
        kWrongResetMs, guarded([](BoardScreen& self) { self.resetAfterWrongPair(); }));
    keepForLater();
  }
}

// The stones shrink away even when the board has already ended (an earlier
// pair's test emptied it, or the clock ran out meanwhile): matched stones left
// broken at full alpha would show under the window or the loading pop-up.
// Only the end-of-board test is for a board still in play.
void BoardScreen::pairFollowUp(int first, int second) {
  for (const int index : {first, second}) {
    const auto& tile = tileAt(index);
    for (const engine::ObjectPtr& object :
         {engine::ObjectPtr(tile.sprite), engine::ObjectPtr(tile.word_text)}) {
      ctx_.services.engine->to(object,
                               {{"xScale", kBrokenScale}, {"yScale", kBrokenScale}, {"alpha", 0}},
                               boards::tweenOver(kBreakMs));
    }
  }
  check_end();
}

// The looks return to normal even once the board has ended, so a wrong pair
// made just before a time-up does not keep its red words under the window; the
// wrong pair only counts while the board is in play.
void BoardScreen::resetAfterWrongPair() {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    auto& tile = editableTile(i);
    // A tile chosen meanwhile stays visibly selected: a selection the player
    // cannot see would be a trap.
    if (i == selected_) continue;
    setLook(i, Look::Normal);
    setWordColour(i, kNormalColour);
    if (!tile.active) tile.sprite->alpha = tile.word_text->alpha = 0;
  }
  wrongPending_ = std::max(wrongPending_ - 1, 0);
  if (!isPlaying()) return;
  ++errorCount_;
  rules_->wrongPairCounted(*this);
}

void BoardScreen::show_hint() {
  if (!isPlaying() || hintUsed_) return;
  std::vector<int64_t> listed;
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    const auto& tile = tileAt(i);
    if (tile.active) listed.push_back(tile.correct_cat);
  }
  if (listed.empty()) return;
  hintUsed_ = true;
  // One entry per active tile, so a category with more tiles left is likelier.
  const auto pick = ctx_.services.engine->random().between(1, static_cast<int64_t>(listed.size()));
  const int64_t category = listed[static_cast<size_t>(pick - 1)];
  int coloured = 0;
  for (int i = 1; i <= boards::kBoardTiles && coloured < 2; ++i) {
    const auto& tile = tileAt(i);
    if (tile.active && tile.correct_cat == category) {
      // The selected tile keeps its colour: a selection the player cannot see
      // is a trap. It still counts as one of the two hinted tiles.
      if (i != selected_) setWordColour(i, kHintColour);
      ++coloured;
    }
  }
  hintButton_->alpha = kDimmedAlpha;
  hintButton_->fields["used"] = true;
  keepForLater();
}

void BoardScreen::wiggle(int index) {
  const auto& tile = tileAt(index);
  const double x = tileCentre(ctx_, index).first;
  const auto& marks = marks_[boards::slotOf(index)];
  constexpr double kOffsets[] = {kWiggleReach, -kWiggleReach, kWiggleReach / 2, 0};
  constexpr double kStep = kWiggleMs / std::size(kOffsets);
  // The cross shakes with its stone, around its own place on the corner.
  const std::pair<engine::ObjectPtr, double> shaken[] = {
      {tile.sprite, x}, {tile.word_text, x}, {marks.cross, marks.cross->x}};
  for (const auto& [object, restX] : shaken) {
    for (size_t i = 0; i < std::size(kOffsets); ++i) {
      engine::TweenOptions shake;
      shake.time = kStep;
      shake.delay = kStep * static_cast<double>(i);
      shake.tag = "wiggle";
      ctx_.services.engine->to(object, {{"x", restX + kOffsets[i]}}, shake);
    }
  }
}

// ---- Keys and pause ----------------------------------------------------------------

void BoardScreen::joinKeys() {
  // Every way out of the game (a closed window, Ctrl+Q, a signal, the
  // driver's quit) keeps the board as it stands, its clock included.
  quitListener_ = ctx_.services.engine->addQuitListener([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->keepForLater();
  });
  suspendListener_ =
      ctx_.services.engine->addSuspendListener([weak = weak_from_this()](bool suspended) {
        if (auto self = weak.lock()) self->windowAway(suspended);
      });
  if (!ctx_.services.keys) return;
  ring_ = app::FocusRing::create(ctx_, *gameLayer_, [weak = weak_from_this()] {
    std::vector<engine::ObjectPtr> stones;
    if (auto self = weak.lock()) {
      // Broken stones too while they are still seen (they ignore a press);
      // once a stone has shrunk away its empty place takes no focus.
      for (int i = 1; i <= boards::kBoardTiles; ++i) {
        if (auto& sprite = self->editableTile(i).sprite; sprite && sprite->alpha > 0)
          stones.push_back(sprite);
      }
    }
    return stones;
  });
  ctx_.services.keys->add(*root_, [weak = weak_from_this()](app::Action action) {
    auto self = weak.lock();
    return self && self->keyAction(action);
  });
}

bool BoardScreen::keyAction(app::Action action) {
  // Returning false leaves the key to other handlers once the board is over.
  if (!isPlaying()) return false;
  switch (action) {
    case app::Action::Back:
    case app::Action::Pause:
      pause();
      return true;
    case app::Action::Hint:
      hintPressed();
      return true;
    case app::Action::Restart:
      restartPressed();
      return true;
    case app::Action::Help:
      // The help overlay comes over the board: a running clock pauses as
      // when the window goes away, and the overlay still opens.
      windowAway(true);
      return false;
    default:
      return ring_->handle(action);
  }
}

void BoardScreen::addPauseButton(double x, double y) {
  auto button = tinkerloom::newGroup(gameLayer_.get());
  button->name = "pause-button";
  button->x = x;
  button->y = y;
  auto face = tinkerloom::newRoundedRect(button.get(), 0, 0, kMenuButtonSize, kMenuButtonSize, 14);
  face->fill = engine::Color{0.1, 0.08, 0.05, 0.55};
  face->strokeColor = engine::Color{1, 1, 1, 0.8};
  face->strokeWidth = 2;
  // Two bars 10 wide, centred at -9 and 9, leave a gap of 8 between them.
  for (const double side : {-1.0, 1.0}) {
    auto bar = tinkerloom::newRect(button.get(), side * 9, 0, 10, 30);
    bar->fill = engine::Color{1, 1, 1, 0.9};
  }
  face->addTouchListener([weak = weak_from_this()](engine::TouchEvent& event) {
    if (auto self = weak.lock(); self && isEnd(event)) self->pause();
    return true;
  });
}

// A timed board does not let anyone think for free behind another window.
void BoardScreen::windowAway(bool suspended) {
  if (suspended) keepForLater();  // a phone may end a game sent to the background
  if (suspended && clockRunning() && !questionWindow_) pause();
}

void BoardScreen::holdBoard() {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (auto& word = editableTile(i).word_text) word->isVisible = false;
  }
  if (guide_) guide_->setVisible(false);
  if (marksLayer_) marksLayer_->isVisible = false;  // a bulb tells as much as a word
  ctx_.services.engine->hold();
  pausedAt_ = ctx_.services.engine->wallSeconds();
  if (ring_) ring_->hide();  // the window's own ring takes over
}

void BoardScreen::releaseBoard() {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (auto& word = editableTile(i).word_text) word->isVisible = true;
  }
  if (guide_) guide_->setVisible(true);
  if (marksLayer_) marksLayer_->isVisible = true;
  ctx_.services.engine->release();
  // The wall clock went on behind the window; the board's own seconds did not.
  startTime_ = engine::saturatingAdd(
      startTime_,
      std::max<int64_t>(engine::saturatingSub(ctx_.services.engine->wallSeconds(), pausedAt_), 0));
}

void BoardScreen::pause() {
  if (!isPlaying() || pauseWindow_ || questionWindow_ || !rules_->hasBoard()) return;
  holdBoard();
  auto layer = tinkerloom::newGroup(topLayer_.get());
  layer->name = "pause-screen";
  widgets::addOverlay(ctx_, *layer);
  ResultWindow window;
  window.name = "pause-window";
  window.lines = {{ctx_.services.text("paused"), 56}};
  window.centerY = ctx_.layout.center_y;
  window.content = [this](engine::Group& group) { return addPauseControls(group); };
  window.buttons = {
      {"resume-button", ctx_.services.text("resume"),
       guarded([](BoardScreen& self) { self.resumeFromPause(); })},
      {"pause-menu-button", ctx_.services.text("menu"), guarded([](BoardScreen& self) {
         self.resumeFromPause();
         self.menuPressed();
       })}};
  window.backButton = "resume-button";
  window.backActions = {app::Action::Back, app::Action::Pause};
  showResultWindow(ctx_, *layer, window);
  pauseWindow_ = layer;
}

// Under the title: the sound and music switches of the settings window,
// smaller, and How to play, which opens the rules over the pause window.
std::vector<engine::ObjectPtr> BoardScreen::addPauseControls(engine::Group& window) {
  const double y = ctx_.layout.center_y + kPauseSwitchesBelow;
  std::vector<engine::ObjectPtr> controls;
  for (const bool sound : {true, false}) {
    const double left = ctx_.layout.center_x + (sound ? kPauseSoundsLeft : kPauseMusicLeft);
    auto label =
        tinkerloom::newText(&window, ctx_.services.text(sound ? "game_sounds" : "game_music"), left,
                            y, ctx_.layout.fonts.neucha, kPauseLabelSize);
    tinkerloom::setReferencePoint(*label, "center-left");
    label->x = left;
    tinkerloom::setColor(*label, 0, 0, 0);
    auto toggle = engine::newSprite(&window, sheets::switch_().open(ctx_.layout.graphicsX2),
                                    sheets::switchLooks());
    toggle->x = left + label->width() + kPauseSwitchGap + kPauseSwitchWidth / 2;
    toggle->y = y;
    toggle->xScale = toggle->yScale = kPauseSwitchScale;
    toggle->name = sound ? "pause-sound-switch" : "pause-music-switch";
    toggle->setSequence(
        sheets::switchLook((sound ? soundOn_ : musicOn_) ? 1 : 0, ctx_.services.lang));
    toggle->addTouchListener(
        [weak = weak_from_this(), sound, at = toggle.get()](engine::TouchEvent& event) {
          auto self = weak.lock();
          if (self && isEnd(event)) {
            if (sound) {
              self->setSound(!self->soundOn_);
            } else {
              self->setMusic(!self->musicOn_);
            }
            at->setSequence(sheets::switchLook((sound ? self->soundOn_ : self->musicOn_) ? 1 : 0,
                                               self->ctx_.services.lang));
          }
          return true;
        });
    controls.push_back(toggle);
  }
  auto rules = addWindowButton(ctx_, window,
                               {"pause-rules-button", ctx_.services.text("how_to_play_button"),
                                guarded([](BoardScreen& self) { self.showRules(); })},
                               ctx_.layout.center_x, ctx_.layout.center_y + kPauseRulesBelow,
                               kPauseRulesScale);
  controls.push_back(rules->shared(rules->child(0)));
  return controls;
}

// Stored at once, as the settings window does: switching sounds on clicks,
// switching them off is silent.
void BoardScreen::setSound(bool on) {
  soundOn_ = on;
  ctx_.services.settings->setSetting("nosound", on ? 0 : 1);
  boards::sound_click(ctx_, soundFlag());
}

// The music starts again with a fresh track once the board plays on.
void BoardScreen::setMusic(bool on) {
  musicOn_ = on;
  ctx_.services.settings->setSetting("nomusic", on ? 0 : 1);
  if (on) {
    music_ = std::make_unique<BoardMusic>(*ctx_.services.engine, true);
  } else if (music_) {
    music_->stop();
  }
  boards::sound_click(ctx_, soundFlag());
}

void BoardScreen::showRules() {
  if (!pauseWindow_) return;
  boards::showRulesWindow(ctx_, *pauseWindow_, soundFlag());
}

void BoardScreen::resumeFromPause() {
  if (!pauseWindow_) return;
  pauseWindow_->removeSelf();
  pauseWindow_.reset();
  releaseBoard();
}

void BoardScreen::relayout(double dx) {
  for (const auto& layer : root_->children()) {
    if (auto* group = dynamic_cast<engine::Group*>(layer.get())) app::shiftChildren(*group, dx);
  }
  widgets::refitOverlays(ctx_, *root_);
  if (auto* layer = dynamic_cast<engine::Container*>(decorationsLayer_.get())) {
    boards::fitDecorations(ctx_, *layer, decorations_.get());
  }
}

// ---- Leaving a game in play

bool BoardScreen::hasProgress() const {
  return moves_ > 0 || hintUsed_ || rules_->carriesProgress();
}

void BoardScreen::ask(Question question) {
  if (!isPlaying() || questionWindow_ || pauseWindow_) return;
  holdBoard();
  auto layer = tinkerloom::newGroup(topLayer_.get());
  layer->name = "question-screen";
  widgets::addOverlay(ctx_, *layer);
  const bool restart = question == Question::Restart;
  ResultWindow window;
  window.name = "question-window";
  window.fields = {{"question", restart ? "restart" : "menu"}};
  window.centerY = ctx_.layout.center_y;
  window.lines = {{ctx_.services.text(restart ? "ask_restart" : "ask_menu"), 46},
                  {ctx_.services.text(rules_->leavingNote()), 32}};
  window.buttons = {{"yes-button", ctx_.services.text(restart ? "restart" : "menu"),
                     guarded([question](BoardScreen& self) { self.answer(question, true); })},
                    {"no-button", ctx_.services.text("cancel"),
                     guarded([question](BoardScreen& self) { self.answer(question, false); })}};
  window.backButton = "no-button";
  window.backActions = {app::Action::Back, app::Action::Pause};
  window.enterButton = "yes-button";
  showResultWindow(ctx_, *layer, window);
  questionWindow_ = layer;
}

void BoardScreen::answer(Question question, bool yes) {
  if (!questionWindow_) return;
  boards::sound_click(ctx_, soundFlag());
  questionWindow_->removeSelf();
  questionWindow_.reset();
  releaseBoard();
  if (yes) leaveGame(question);
}

void BoardScreen::leaveGame(Question question) {
  if (!isPlaying()) return;
  rules_->gameLeft(*this);
  leave(question == Question::Restart ? rules_->restartExit() : Exit{"menu"});
}

// ---- The clock -------------------------------------------------------------------

void BoardScreen::startClock(int seconds) {
  timeLeft_ = seconds;
  clockState_ = ClockState::Running;
  clockTimer_ = ctx_.services.engine->performWithDelay(
      kClockPeriodMs, guarded([](BoardScreen& self) { self.time_tick(); }), 0);
}

void BoardScreen::cancelClock() {
  if (clockTimer_) ctx_.services.engine->cancelTimer(clockTimer_);
  clockTimer_ = {};
  if (clockState_ == ClockState::Running) clockState_ = ClockState::Stopped;
}

void BoardScreen::time_tick() {
  if (!isPlaying() || clockState_ != ClockState::Running) return;
  --timeLeft_;
  if (timeLeft_ < 1) {
    // The player lost on time: the clock shows it ran out.
    clockText_->setText(widgets::clockText(0));
    cancelClock();
    clockState_ = ClockState::TimedOut;
    showGameover(GameOverReason::TimeUp);
    return;
  }
  clockText_->setText(widgets::clockText(timeLeft_));
}

int64_t BoardScreen::secondsOnBoard() const {
  const int64_t now = isPaused() ? pausedAt_ : ctx_.services.engine->wallSeconds();
  return engine::saturatingSub(now, startTime_);
}

// ---- Ending ----------------------------------------------------------------------

void BoardScreen::check_end() {
  if (!isPlaying()) return;
  if (std::none_of(tiles_.begin(), tiles_.end(), [](const boards::Tile& t) { return t.active; })) {
    claimEnd();
    ctx_.services.settings->incrementSetting("played_games");
    boards::sound_fan2(ctx_, soundFlag());
    widgets::addOverlay(ctx_, *guiLayer_);
    toNextBoard_ = true;
    rules_->boardCleared(*this);
    toNextBoard_ = false;
  } else if (!boards::check_available_pairs(tiles_)) {
    showGameover(GameOverReason::NoMorePairs);
  }
}

bool BoardScreen::claimEnd() {
  if (phase_ != Phase::Playing) return false;
  phase_ = Phase::Ended;
  forgetKept();
  return true;
}

void BoardScreen::showGameover(GameOverReason reason) {
  if (!claimEnd()) return;
  cancelClock();
  ctx_.services.settings->incrementSetting("played_games");
  widgets::addOverlay(ctx_, *topLayer_);
  auto window = rules_->gameOverWindow(*this, reason);
  window.fields["reason"] = static_cast<int>(reason);
  showResultWindow(ctx_, *topLayer_, window);
}

bool BoardScreen::decorationsRunning() const {
  return decorations_ && decorations_->isRunning();
}

void BoardScreen::leave(const Exit& exit) {
  if (phase_ == Phase::Left) return;
  phase_ = Phase::Left;
  forgetKept();
  // On to the next board of the same game: until that board is up, the game
  // is kept as its record, so a quit under the loading pop-up loses nothing.
  if (toNextBoard_ && exit.scene == rules_->scene()) {
    app::storeSavedGame(ctx_, {exit.scene, exit.params});
    kept_ = true;
  }
  cancelClock();
  if (music_) music_->stop();
  if (decorations_) decorations_->cancel();
  if (exit.interstitial && ctx_.navigator.showInterBanner) ctx_.navigator.showInterBanner();
  if (exit.throughLoading) {
    boards::loadingWindow(ctx_, *root_, exit.params, exit.scene);
  } else if (ctx_.navigator.changeScene) {
    ctx_.navigator.changeScene(exit.params, exit.scene);
  }
}

std::function<void()> BoardScreen::leaving(Exit exit) {
  // The exit is copied into the function because a window's button may call it long after the
  // caller has returned. Once the screen is gone the call does nothing.
  return [weak = weak_from_this(), exit] {
    if (auto self = weak.lock()) self->leave(exit);
  };
}

void BoardScreen::menuPressed() {
  if (!isPlaying() || questionWindow_) return;
  boards::sound_click(ctx_, soundFlag());
  if (hasProgress()) {
    ask(Question::Menu);
  } else {
    leaveGame(Question::Menu);
  }
}

void BoardScreen::restartPressed() {
  if (!isPlaying() || questionWindow_) return;
  boards::sound_click(ctx_, soundFlag());
  if (hasProgress()) {
    ask(Question::Restart);
  } else {
    leaveGame(Question::Restart);
  }
}

}  // namespace screens
