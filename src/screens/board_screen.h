// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board screen every game mode plays on: the layers, the 4 x 7 grid of
// word stones, the tile looks, taps and their 400 ms / 500 ms follow-ups, the
// hint, the clock, the end-of-board test, the result windows, the bottom bar,
// the music, the background and its decorations, and the way out through the
// loading window. What differs between the modes (what a pair or a wrong pair
// is worth, what the bar shows besides the clock, where a cleared board leads,
// what the game-over window says) is a ModeRules.
//
// A board ends once: the first of "board cleared", "level cleared" or a game
// over wins, and every later end-of-board test, counted wrong pair or clock
// tick of that screen does nothing. What the follow-ups do to the looks (the
// matched stones shrinking away, the tiles back to normal after a wrong pair)
// still happens, so no stone is left broken or red under a window or the
// loading pop-up. Once the screen object is gone, nothing of it acts again.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/key_bindings.h"
#include "boards/board_generator.h"
#include "boards/falling_decorations.h"
#include "boards/tile.h"
#include "engine/display.h"
#include "screens/board_music.h"
#include "screens/board_resume.h"
#include "screens/result_window.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

inline constexpr double kFieldRaise = 40;  // the field centre lies this far above the screen's
inline constexpr double kColumnSpacing = 253;
inline constexpr double kRowSpacing = 94;
inline constexpr int kColumns = 4;
inline constexpr int kRows = 7;
inline constexpr double kWordSize = 32;
inline constexpr double kWordRaise = 10;  // the word sits this far above the tile's centre
inline constexpr double kWordMargin = 3;  // each side, when a long word is scaled down
inline constexpr double kPairFollowUpMs = 400;
inline constexpr double kBreakMs = 300;
inline constexpr double kBrokenScale = 0.3;
inline constexpr double kWrongResetMs = 500;
inline constexpr double kClockPeriodMs = 1000;
inline constexpr double kBarRaise = 60;  // the bar's line, above the bottom edge
inline constexpr double kClockTextSize = 38;
inline constexpr double kSelectedRise = 1.05;  // a selected stone stands out by more than colour
inline constexpr double kWiggleMs = 250;       // and a wrong pair shakes
inline constexpr double kWiggleReach = 7;
// Every look has a shape besides its colour: the selected stone an outline,
// each stone of a wrong pair a cross, a hinted stone a lit bulb. The badges
// sit on the stone's upper corners, clear of its word.
inline constexpr double kMarkSize = 44;
inline constexpr double kMarkInsetX = 26, kMarkInsetY = 16;  // the badge's centre from the corner
inline constexpr double kOutlineMargin = 3, kOutlineStroke = 4;

enum class Look { Normal, Selected, Wrong, Broken };
const char* lookName(Look look);  // the stone's sequence: "normal", "selected", ...

// Word colours, 0-255 channels.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kNormalColour{227, 224, 191};
inline constexpr Rgb kSelectedColour{236, 182, 0};
inline constexpr Rgb kWrongColour{241, 2, 0};
inline constexpr Rgb kHintColour{147, 255, 114};
inline constexpr Rgb kClockColour{255, 212, 0};
inline constexpr Rgb kOutlineColour{255, 236, 170};  // the selected stone's outline
std::string hexOf(Rgb colour);                       // "e3e0bf"

enum class GameOverReason { TooManyErrors = 1, TimeUp = 2, NoMorePairs = 3 };

// How a screen is left: the scene and its record, whether an interstitial is
// asked for, and whether the loading window comes first (the duels change
// directly between their own screens).
struct Exit {
  std::string scene;
  nlohmann::json params = nlohmann::json::object();
  bool interstitial = true;
  bool throughLoading = true;
};

// A line beside the bar on the free room left or right of it: the level, whose
// turn it is, the wrong pairs left.
enum class BarSide { Left, Right };
inline constexpr double kBarNoteSize = 30;
// Sets what a note beside the bar says, its shadow too, shrunk to its room.
void setBarNote(tinkerloom::Text& note, const std::string& text);

// Where tile i (1..28) stands: column (i - 1) / 7 + 1, row (i - 1) % 7 + 1,
// around the field centre (screen centre, 40 up).
std::pair<double, double> tileCentre(const app::AppContext& ctx, int index);

class BoardScreen;
class FirstBoardGuide;

class ModeRules {
 public:
  virtual ~ModeRules() = default;
  // The words to lay out, in play order, given the board generateWords drew
  // (a replayed board puts recorded words in their place).
  virtual std::vector<boards::BoardEntry> boardWords(BoardScreen&,
                                                     std::vector<boards::BoardEntry> generated) {
    return generated;
  }
  // The highest category tier the board draws from (every tier unless the
  // mode eases a player in).
  virtual int highestCategoryTier() const { return boards::kAllTiers; }
  // True where a new player is shown one pair (the first campaign board).
  virtual bool showsGuide() const { return false; }
  // Seconds on the clock when the board starts; 0 runs no clock.
  virtual int clockSeconds() const = 0;
  // False for a screen between boards (a hand-over, a final score): it keeps
  // the background, the decorations and the music but draws no board, no bar
  // and runs no clock; addScreenContent draws what it shows instead.
  virtual bool hasBoard() const { return true; }
  virtual void addScreenContent(BoardScreen&) {}
  // Everything on the indicator panel after the stopwatch and the clock text;
  // `x` is the panel's centre, `y` the bar's line.
  virtual void addIndicators(BoardScreen& screen, engine::Group& bar, double x, double y) = 0;
  // A pair was made, before its stones break.
  virtual void pairMade(BoardScreen&) {}
  // Two tiles did not pair, at once.
  virtual void wrongPairMade(BoardScreen&) {}
  // The tiles are back to normal after a wrong pair and the board's count of
  // wrong pairs has gone up.
  virtual void wrongPairCounted(BoardScreen&) {}
  // The board is empty: played_games, the fanfare and the overlay are done.
  virtual void boardCleared(BoardScreen& screen) = 0;
  // The game-over window, its buttons included.
  virtual ResultWindow gameOverWindow(BoardScreen& screen, GameOverReason reason) = 0;
  // Where the bar's Restart leads.
  virtual Exit restartExit() const = 0;
  // True when this board continues a game the player has already played
  // some of (a later board of a level, a score carried from earlier boards).
  virtual bool carriesProgress() const { return false; }
  // The player ends a game still in play through Menu or Restart (after
  // saying yes to the question): a mode whose result is a score keeps it.
  virtual void gameLeft(BoardScreen&) {}
  // The question's second line: what leaving costs ("progress_lost") or
  // keeps, as a translation key.
  virtual std::string leavingNote() const { return "progress_lost"; }

  // ---- A board kept for later (the player quit in the middle of it)
  // The scene this board belongs to, and the record that builds this very
  // board again (before anything was played on it).
  virtual std::string scene() const = 0;
  virtual nlohmann::json boardRecord() const = 0;
  // What the mode keeps of a board in play besides the board (the score),
  // and puts back when the board is continued, once the bar is drawn.
  virtual nlohmann::json playState(const BoardScreen&) const { return nlohmann::json::object(); }
  virtual void restorePlayState(BoardScreen&, const nlohmann::json&) {}
};

class BoardScreen : public std::enable_shared_from_this<BoardScreen> {
 public:
  // Builds the whole screen: background and decorations, the board from
  // generateWords, the bar, the music and the clock.
  // A record with a "resume" block (board_resume.h) builds the board that
  // was kept instead of drawing one: the board history does not move on.
  static std::shared_ptr<BoardScreen> create(app::AppContext& ctx, std::unique_ptr<ModeRules> rules,
                                             const nlohmann::json& params = nullptr);
  ~BoardScreen();
  BoardScreen(const BoardScreen&) = delete;
  BoardScreen& operator=(const BoardScreen&) = delete;

  enum class Phase { Playing, Ended, Left };

  // ---- What the modes and the tests read
  app::AppContext& ctx() const { return ctx_; }
  ModeRules& rules() const { return *rules_; }
  const std::shared_ptr<engine::Group>& root() const { return root_; }
  engine::Group& gameLayer() const { return *gameLayer_; }
  engine::Group& messagesLayer() const { return *messagesLayer_; }
  engine::Group& guiLayer() const { return *guiLayer_; }
  engine::Group& topLayer() const { return *topLayer_; }
  const boards::BoardTiles& tiles() const { return tiles_; }
  // Tile number `number`, 1..28.
  const boards::Tile& tileAt(int number) const { return tiles_[boards::slotOf(number)]; }
  Phase phase() const { return phase_; }
  bool isPlaying() const { return phase_ == Phase::Playing; }
  int selectedTile() const { return selected_; }
  int errorCount() const { return errorCount_; }
  bool hintUsed() const { return hintUsed_; }
  int64_t soundFlag() const { return soundOn_ ? 1 : 0; }
  bool musicOn() const { return musicOn_; }
  int64_t style() const { return style_; }
  double fieldX() const { return ctx_.layout.center_x; }
  double fieldY() const { return ctx_.layout.center_y - kFieldRaise; }
  const BoardMusic* music() const { return music_.get(); }
  bool decorationsRunning() const;

  // ---- The clock
  int timeLeft() const { return timeLeft_; }
  void setTimeLeft(int seconds) { timeLeft_ = seconds; }
  bool clockRunning() const { return clockState_ == ClockState::Running; }
  bool timedOut() const { return clockState_ == ClockState::TimedOut; }
  void cancelClock();
  // Whole seconds of play since this screen was built, on the injectable wall
  // clock: the seconds behind the pause window do not count.
  int64_t secondsOnBoard() const;

  // ---- Ending and leaving
  // True for the first end of this board only; from then on the follow-ups,
  // the clock and the end-of-board test do nothing.
  bool claimEnd();
  // showGameover: the clock stops, played_games + 1, the top layer's overlay
  // and the mode's window. Does nothing once the board has ended.
  void showGameover(GameOverReason reason);
  // Cancels the clock, stops the music and the decorations, asks for an
  // interstitial when the exit says so and goes through the loading window
  // (or changes directly). Only the first call leaves.
  void leave(const Exit& exit);
  // The same as an action for a window button; it does nothing once this
  // screen object is gone.
  std::function<void()> leaving(Exit exit);

  // A note beside the bar (empty until setBarNote), for the modes' addIndicators.
  std::shared_ptr<tinkerloom::Text> addBarNote(BarSide side, const std::string& name);

  // ---- Player actions, as the touches deliver them (tests may call them too)
  void button_click(int index);
  void show_hint();
  // Menu and Restart of the bar (and the pause window's Menu): on a board
  // with progress they ask first, in a window where Enter says yes and
  // Escape no; without progress they leave at once.
  void menuPressed();
  void restartPressed();
  // Anything the player would lose by leaving: a pair, a wrong pair or the
  // hint on this board, or what the record carries from earlier boards.
  bool hasProgress() const;
  bool isAsking() const { return questionWindow_ != nullptr; }

  // ---- Kept for later: a board with progress is kept in the store at each
  // move, when the window goes away and when the game quits, and forgotten
  // once it ends or is left; the menu then offers to continue it.
  bool wasContinued() const { return continued_; }
  // The record that builds this board again as it is now.
  nlohmann::json continuationRecord() const;
  void keepForLater();

  // ---- Pause: the words hidden, the world held (clock, timers, tweens,
  // music), and a window with the sound and music switches, How to play,
  // Resume and Menu. Only while the board plays.
  void pause();
  void resumeFromPause();
  bool isPaused() const { return pauseWindow_ != nullptr; }
  // The pause window's switches: stored at once, as in the settings window.
  void setSound(bool on);
  void setMusic(bool on);
  // How to play, over the pause window (only while paused).
  void showRules();
  // The screen took another width (ctx.layout holds it): everything moves
  // with the centre, the overlays cover the screen again and the decorations
  // fall across all of it.
  void relayout(double dx);
  // The keyboard's ring over the 28 stones (null on a screen without a board).
  const app::FocusRing* focusRing() const { return ring_.get(); }
  // The first board's guide while it shows, else null.
  const FirstBoardGuide* guide() const { return guide_.get(); }

 private:
  enum class ClockState { Stopped, Running, TimedOut };

  BoardScreen(app::AppContext& ctx, std::unique_ptr<ModeRules> rules);
  void build(const nlohmann::json& params);
  void restore(const BoardResume& resume);
  void forgetKept();
  void buildLayers();
  void buildBoard();
  boards::Tile& editableTile(int number) { return tiles_[boards::slotOf(number)]; }
  void addTile(int index, const boards::BoardEntry& entry);
  engine::TouchListener guardedTouch(int index);
  void buildBar();
  void startGuide();
  engine::ObjectPtr addBarButton(const std::string& name, const std::string& file, double width,
                                 double height, double x, double y, void (BoardScreen::*action)());
  void startClock(int seconds);
  void time_tick();
  void check_end();
  void pairFollowUp(int first, int second);
  void resetAfterWrongPair();
  enum class Question { Menu, Restart };
  void ask(Question question);
  void answer(Question question, bool yes);
  void leaveGame(Question question);
  // The world held behind a window over the board, the words hidden so that
  // no one thinks for free; the board's own seconds stand still meanwhile.
  void holdBoard();
  void releaseBoard();
  void hintPressed() { show_hint(); }
  void joinKeys();
  bool keyAction(app::Action action);
  void addPauseButton(double x, double y);
  std::vector<engine::ObjectPtr> addPauseControls(engine::Group& window);
  void windowAway(bool suspended);
  void wiggle(int index);

  void setLook(int index, Look look);
  void setWordColour(int index, Rgb colour);
  void addMarks(int index);
  void syncMarks(int index);
  void syncFields(int index);
  // A callback that runs only while this screen object exists.
  template <typename F>
  auto guarded(F step) {
    return [weak = weak_from_this(), step](auto&&...) {
      if (auto self = weak.lock()) step(*self);
    };
  }

  app::AppContext& ctx_;
  std::unique_ptr<ModeRules> rules_;
  std::shared_ptr<engine::Group> root_, bgLayer_, decorationsLayer_, gameLayer_, messagesLayer_,
      guiLayer_, topLayer_, shuffleLayer_;
  boards::BoardTiles tiles_{};
  std::shared_ptr<engine::Text> clockText_;
  double barLeft_ = 0, barRight_ = 0;  // the bar's outer edges
  std::shared_ptr<engine::DisplayObject> hintButton_;
  std::unique_ptr<BoardMusic> music_;
  std::unique_ptr<boards::FallingDecorations> decorations_;

  Phase phase_ = Phase::Playing;
  int selected_ = 0;
  int errorCount_ = 0;
  int moves_ = 0;         // pairs and wrong pairs made on this board
  int wrongPending_ = 0;  // wrong pairs whose reset has not run yet
  bool continued_ = false, kept_ = false;
  bool toNextBoard_ = false;  // while the mode hands a cleared board on
  int quitListener_ = 0;
  std::vector<boards::BoardEntry> entries_;  // the board's words, in tile order
  bool hintUsed_ = false;
  ClockState clockState_ = ClockState::Stopped;
  int timeLeft_ = 0;
  engine::TimerHandle clockTimer_;
  int64_t startTime_ = 0;  // moved on by each pause's length
  int64_t pausedAt_ = 0;
  bool soundOn_ = true, musicOn_ = true;
  int64_t style_ = 1;
  std::array<double, boards::kBoardTiles> wordFit_{};  // a long word's own scale, by slot
  // The shapes beside the colours, by slot; all in one layer above the stones.
  struct Marks {
    std::shared_ptr<engine::RoundedRect> outline;
    std::shared_ptr<engine::DisplayObject> cross, bulb;
  };
  std::array<Marks, boards::kBoardTiles> marks_{};
  std::shared_ptr<engine::Group> marksLayer_;
  std::shared_ptr<app::FocusRing> ring_;
  std::unique_ptr<FirstBoardGuide> guide_;
  std::shared_ptr<engine::Group> pauseWindow_, questionWindow_;
  int suspendListener_ = 0;
};

}  // namespace screens
