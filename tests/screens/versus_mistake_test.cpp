// SPDX-License-Identifier: GPL-3.0-or-later
// The duel until the first mistake: the three screens of the scene, the turn
// that ends 500 ms after its first wrong pair, player 1's boards replayed for
// player 2 in other places, and the records that link the screens.
#include "screens/versus_mistake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "boards/board_generator.h"
#include "boards/board_history.h"
#include "boards/loading_window.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens::DuelRecord;
using screens::DuelRules;
using screens::DuelStatus;
using screens_test::ScreenFixture;

// Categories of two words each, enough that three boards in a row never
// share one and a board drawn later is not forced to repeat an earlier one.
boards_test::WordRows duelWords() {
  // A board takes 14 categories, so 56 are enough for four boards with none in common.
  return boards_test::WordRows::numbered(56, 2);
}

struct DuelFixture : ScreenFixture {
  explicit DuelFixture(const boards_test::WordRows& rows = duelWords(),
                       const std::string& lang = "en")
      : ScreenFixture(rows, lang) {
    useRules(screens::makeVersusMistakeRules);
  }
  DuelRules& rules() const { return dynamic_cast<DuelRules&>(screen().rules()); }
  // The scene asked for last, entered as the scene manager would.
  const json& follow() {
    EXPECT_EQ(changes.back().scene, "versusmistake");
    open(changes.back().params);
    return changes.back().params;
  }
  void press(const std::string& button) {
    tapObject(button);
    engine.advance(10);
  }
  std::vector<std::string> words() const {
    std::vector<std::string> shown;
    for (int i = 1; i <= boards::kBoardTiles; ++i)
      shown.push_back(screen().tileAt(i).word_text->text());
    return shown;
  }
  void wrongPair() {
    const int first = screen().tileAt(1).active ? 1 : drawnPairs().front().first;
    pair(first, strangerOf(first));
  }
  // Starts the turn shown on the hand-over screen.
  void start() {
    press("window-start-button");
    follow();
  }
};

// Takes a copy, so the caller's layout order survives. Sorted lists compare which words a board
// holds, plain ones compare where they lie.
std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

// Status 1 is the hand-over, 2 a board and 3 the result. Values out of range fall back (status 9,
// player 5, screen 0), and so do values of the wrong type: "2" as text and 2.0 as a fraction are
// not accepted as 2. A list of two empty boards still counts as two, since what a board contains
// is not judged at this point.
TEST(DuelRecordReading, MissingOrUnusableFieldsFallBackToANewDuel) {
  const struct {
    json params;
    DuelStatus status;
    int player;
    int64_t board, score, p1, p2;
    size_t boards;
  } cases[] = {
      {nullptr, DuelStatus::HandOver, 1, 1, 0, 0, 0, 0},
      {json::object(), DuelStatus::HandOver, 1, 1, 0, 0, 0, 0},
      {{{"status", 2},
        {"player", 2},
        {"current_screen", 3},
        {"current_score", 7},
        {"player1_score", 12},
        {"generated_words", json::array({json::array(), json::array()})}},
       DuelStatus::Board,
       2,
       3,
       7,
       12,
       0,
       2},
      {{{"status", 3}, {"player", 2}, {"player1_score", 4}, {"player2_score", 9}},
       DuelStatus::Result,
       2,
       1,
       0,
       4,
       9,
       0},
      {{{"status", 9}, {"player", 5}, {"current_screen", 0}, {"generated_words", "x"}},
       DuelStatus::HandOver,
       1,
       1,
       0,
       0,
       0,
       0},
      {{{"status", "2"}, {"player", 2.0}, {"current_score", "5"}},
       DuelStatus::HandOver,
       1,
       1,
       0,
       0,
       0,
       0},
  };
  for (const auto& c : cases) {
    const auto record = DuelRecord::from(c.params);
    // The parameters are printed with each check because the rows have no names of their own.
    EXPECT_EQ(record.status, c.status) << c.params;
    EXPECT_EQ(record.player, c.player) << c.params;
    EXPECT_EQ(record.current_screen, c.board) << c.params;
    EXPECT_EQ(record.current_score, c.score) << c.params;
    EXPECT_EQ(record.player1_score, c.p1) << c.params;
    EXPECT_EQ(record.player2_score, c.p2) << c.params;
    EXPECT_EQ(record.generated_words.size(), c.boards) << c.params;
  }
}

TEST(DuelHandOver, ShowsThePanelOverTheBackgroundWithoutABoardOrABar) {
  const struct {
    const char* lang;
    int player;
    const char* header;
    const char* line;
    const char* toBeat;  // player 2 is told player 1's score; null: no such line
  } cases[] = {
      {"en", 1, "Play until first mistake", "Player 1, get ready!", nullptr},
      {"en", 2, "Play until first mistake", "Player 2, get ready!", "Score to beat: 14"},
      {"ru", 2, "Игра до первой ошибки", "Игрок 2, приготовьтесь!", "Побейте счёт: 14"},
  };
  for (const auto& c : cases) {
    DuelFixture f(duelWords(), c.lang);
    f.open({{"status", 1}, {"player", c.player}, {"player1_score", 14}});
    EXPECT_EQ(f.textOf("line-1"), c.header);
    EXPECT_EQ(f.textOf("line-2"), c.line);
    if (c.toBeat) {
      EXPECT_EQ(f.textOf("score-to-beat"), c.toBeat);
    } else {
      EXPECT_EQ(f.find("score-to-beat"), nullptr);
    }
    EXPECT_EQ(f.find("tile-1"), nullptr);
    EXPECT_EQ(f.find("clock"), nullptr);
    EXPECT_EQ(f.find("menu-button"), nullptr);
    EXPECT_NE(f.find("window-start-button"), nullptr);
    EXPECT_TRUE(f.screen().music() != nullptr);
  }
}

TEST(DuelHistory, TheHandOverDrawsNothingAndAReplayedBoardStillMovesTheHistoryOn) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 1}});
  const json recorded = f.rules().record().generated_words;  // player 1's board
  ASSERT_EQ(recorded.size(), 1u);
  auto lastBoard = [&f] { return boards::readBoardHistory(*f.ctx.services.settings).lastText; };
  const auto afterFirst = lastBoard();
  f.open({{"status", 1}, {"player", 2}, {"generated_words", recorded}});
  EXPECT_EQ(lastBoard(), afterFirst) << "a hand-over screen draws no board";
  f.open({{"status", 3}, {"player1_score", 1}});
  EXPECT_EQ(lastBoard(), afterFirst) << "nor does the result";
  f.open({{"status", 2}, {"player", 2}, {"generated_words", recorded}});
  EXPECT_NE(lastBoard(), afterFirst) << "the replayed board was drawn all the same";
  EXPECT_EQ(f.playedGames(), 0);
}

TEST(DuelHandOver, StartChangesDirectlyAndMenuLeavesThroughTheLoadingWindow) {
  DuelFixture f;
  // One empty board is enough to show that the list is handed on as it came.
  const json boardsSoFar = json::array({json::array()});
  f.open({{"status", 1}, {"player", 2}, {"player1_score", 14}, {"generated_words", boardsSoFar}});
  f.press("window-start-button");
  // Only the frame of the tap and 10 ms have passed, so a change that waited for the loading
  // window would not be here yet.
  ASSERT_EQ(f.changes.size(), 1u) << "no loading window";
  EXPECT_EQ(f.changes[0].scene, "versusmistake");
  // The whole object is compared, so an extra key such as current_score would fail as surely as a
  // missing one.
  EXPECT_EQ(
      f.changes[0].params,
      json(
          {{"status", 2}, {"player", 2}, {"generated_words", boardsSoFar}, {"player1_score", 14}}));
  EXPECT_EQ(f.interstitials, 0);
  EXPECT_FALSE(f.screen().decorationsRunning());

  DuelFixture g;
  // Null parameters read as a new duel, which opens on player 1's hand-over.
  g.open(nullptr);
  g.press("window-menu-button");
  EXPECT_TRUE(g.changes.empty()) << "the loading window comes first";
  // The 50 ms on top carries the clock past the moment the loading window changes the scene.
  g.engine.advance(boards::kLoadingDelayToMenuMs + 50);
  ASSERT_EQ(g.changes.size(), 1u);
  EXPECT_EQ(g.changes[0].scene, "menu");
  EXPECT_EQ(g.interstitials, 1);
}

TEST(DuelHandOver, EscapeGoesToTheMenuAsTheMenuButtonAndEnterStartsTheTurn) {
  DuelFixture f;
  f.open(nullptr);
  f.engine.injectKey("escape");
  f.engine.advance(boards::kLoadingDelayToMenuMs + 50);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "menu");

  // Start is the window's default: the first Enter presses it, and so does
  // Enter once the ring surrounds it.
  for (const std::vector<const char*>& keys : {std::vector{"enter"}, std::vector{"tab", "enter"}}) {
    DuelFixture g;
    g.open(nullptr);
    for (const char* key : keys) {
      g.engine.injectKey(key);
      g.engine.runFrame();
    }
    ASSERT_EQ(g.changes.size(), 1u) << keys.size() << " keys";
    EXPECT_EQ(g.changes[0].scene, "versusmistake");
    EXPECT_EQ(g.changes[0].params["status"], 2) << "the turn's board";
  }
}

TEST(DuelBoard, EscapeOnTheEndOfTurnWindowGoesOnAsItsContinueButtonDoes) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 1}});
  f.wrongPair();
  f.engine.advance(screens::kWrongResetMs + 20);
  ASSERT_FALSE(f.screen().isPlaying());
  // The turn is over, but the end-of-turn window holds the change back until it is answered.
  ASSERT_TRUE(f.changes.empty());
  f.engine.injectKey("escape");
  f.engine.advance(50);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "versusmistake");
  EXPECT_EQ(f.changes[0].params["status"], 1) << "player 2's hand-over";
  EXPECT_EQ(f.changes[0].params["player"], 2);
}

TEST(DuelBoard, TheBarShowsTheScoreAndNoLivesOrBoardIcons) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 1}, {"current_score", 5}});
  EXPECT_EQ(f.textOf("clock"), "∞");
  EXPECT_EQ(f.textOf("score"), "5");
  EXPECT_NE(f.find("points-icon"), nullptr);
  EXPECT_EQ(f.find("lives"), nullptr);
  EXPECT_EQ(f.find("board-icon"), nullptr);
  // Five seconds is long enough for a running clock to show: the timed duel already reads 2:59
  // after one.
  f.engine.advance(5000);
  EXPECT_EQ(f.textOf("clock"), "∞") << "this duel has no clock";
}

TEST(DuelBoard, TheBoardSaysWhoseTurnItIs) {
  const struct {
    const char* lang;
    int player;
    const char* note;
  } cases[] = {{"en", 1, "Player 1"}, {"en", 2, "Player 2"}, {"ru", 2, "Игрок 2"}};
  for (const auto& c : cases) {
    DuelFixture f(duelWords(), c.lang);
    f.open({{"status", 2}, {"player", c.player}});
    EXPECT_EQ(f.textOf("turn-player"), c.note);
    // Beside the bar, left of its first button.
    EXPECT_LT(f.find("turn-player")->contentBounds().xMax,
              f.find("menu-button")->contentBounds().xMin);
  }
}

TEST(DuelBoard, TheFirstWrongPairEndsTheTurnWhenTheResetRunsAndAPairMeanwhileStillScores) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 1}});
  f.wrongPair();
  // The pair is copied out of the temporary list; references into it would be left dangling.
  const auto [a, b] = f.drawnPairs().front();
  f.pair(a, b);  // 3 points, within the 500 ms
  EXPECT_EQ(f.textOf("score"), "3");
  EXPECT_TRUE(f.screen().isPlaying());
  // The turn ends here and not at the wrong tap. The points made in between are therefore part of
  // the total the window reports.
  f.engine.advance(screens::kWrongResetMs + 20);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(f.textOf("line-1"), "Player 1:");
  EXPECT_EQ(f.textOf("line-2"), "You earned 3 points.");
  EXPECT_EQ(f.playedGames(), 1);
  EXPECT_NE(f.find("overlay"), nullptr);
}

TEST(DuelBoard, AWrongPairEndsTheTurnEvenWhenTheLastPairsEmptyTheBoardBeforeItsReset) {
  DuelFixture f(screens_test::exactBoardWords());
  f.open({{"status", 2}, {"player", 1}});
  // Clears categories 3 to 14, twelve pairs, and leaves four tiles: w1.1, w1.2, w2.1 and w2.2.
  for (int c = 3; c <= 14; ++c) {
    const std::string n = std::to_string(c);
    f.pair(f.tileOf("w" + n + ".1"), f.tileOf("w" + n + ".2"));
  }
  // The wait stands before the wrong pair so that it uses up none of the reset time; the taps that
  // follow must empty the board while the reset is still pending.
  f.engine.advance(450);
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));  // wrong
  f.pair(f.tileOf("w1.1"), f.tileOf("w1.2"));
  f.pair(f.tileOf("w2.1"), f.tileOf("w2.2"));  // the board is empty
  // One wait that takes in the pending reset. The ending it brings has to win over the step to the
  // next board that a cleared board normally makes.
  f.engine.advance(screens::kWrongResetMs + 50);
  EXPECT_TRUE(f.changes.empty()) << "the turn does not go on to the next board";
  EXPECT_EQ(f.textOf("line-1"), "Player 1:");
  EXPECT_EQ(f.playedGames(), 2) << "the cleared board and the end of the turn";
  f.press("window-continue-button");
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].params["status"], 1);
  // The board screen is still the open one, since the recorded change has not been followed, so
  // rules() still holds this turn's score.
  EXPECT_EQ(f.changes[0].params["player1_score"], f.rules().score());
}

TEST(DuelBoard, ATurnEndedWithoutPointsSaysSo) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 2}, {"player1_score", 4}});
  f.wrongPair();
  f.engine.advance(screens::kWrongResetMs + 20);
  EXPECT_EQ(f.textOf("line-1"), "Player 2:");
  EXPECT_EQ(f.textOf("line-2"), f.ctx.services.text("not_collected"));
}

TEST(DuelBoard, ADeadBoardEndsTheTurn) {
  // With the bridge, w1.1 and w2.1 share category 0 and count as a correct pair.
  DuelFixture f(screens_test::exactBoardWords(true));
  f.open({{"status", 2}, {"player", 1}});
  for (int c = 3; c <= 14; ++c) {
    const std::string n = std::to_string(c);
    f.pair(f.tileOf("w" + n + ".1"), f.tileOf("w" + n + ".2"));
  }
  f.engine.advance(450);
  // Both tiles go, leaving w1.2 of category 1 and w2.2 of category 2. They share nothing, so no
  // move is left and the turn ends without a wrong pair.
  f.pair(f.tileOf("w1.1"), f.tileOf("w2.1"));  // they share only the bridge
  f.engine.advance(450);
  EXPECT_FALSE(f.screen().isPlaying());
  EXPECT_EQ(f.textOf("line-1"), "Player 1:");
  EXPECT_TRUE(f.changes.empty());
}

TEST(DuelBoard, AClearedBoardGoesOnDirectlyWithTheTurnsScoreAndTheBoardRecorded) {
  DuelFixture f;
  f.open({{"status", 2}, {"player", 1}, {"current_score", 2}, {"player1_score", 0}});
  // Read before the board is cleared, while the tiles still show the layout that the record is
  // compared with.
  const auto words = f.words();
  f.clearBoard();
  ASSERT_EQ(f.changes.size(), 1u) << "no loading window between boards";
  EXPECT_EQ(f.interstitials, 0);
  EXPECT_EQ(f.playedGames(), 1);
  const json& next = f.changes[0].params;
  EXPECT_EQ(next["status"], 2);
  EXPECT_EQ(next["player"], 1);
  EXPECT_EQ(next["current_screen"], 2);
  // Fourteen pairs at 3 points make 42, added to the 2 carried in: 44.
  EXPECT_EQ(next["current_score"], 2 + 14 * 3);
  ASSERT_EQ(next["generated_words"].size(), 1u);
  std::vector<std::string> recorded;
  for (const auto& entry : next["generated_words"][0]) recorded.push_back(entry["word"]);
  EXPECT_EQ(recorded, words) << "player 1's board, in the order it was laid out";
  // The time left is a matter for the timed duel; here it must not appear among the parameters.
  EXPECT_FALSE(next.contains("time_left"));
}

TEST(DuelBoard, RestartDropsTheWholeDuelAndMenuLeavesThroughTheLoadingWindow) {
  DuelFixture f;
  f.open({{"status", 2},
          {"player", 2},
          {"player1_score", 30},
          {"generated_words", json::array({json::array()})}});
  f.tapObject("restart-button");
  f.tapObject("yes-button");  // player 2's turn is progress
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].params, json::object());
  EXPECT_EQ(f.interstitials, 0);
  f.follow();
  EXPECT_EQ(f.textOf("line-2"), "Player 1, get ready!");
  f.start();
  EXPECT_EQ(f.changes.back().params["player1_score"], 0);

  f.tapObject("menu-button");
  const auto changed = f.changes.size();
  f.engine.advance(boards::kLoadingDelayToMenuMs + 50);
  ASSERT_EQ(f.changes.size(), changed + 1);
  EXPECT_EQ(f.changes.back().scene, "menu");
  EXPECT_EQ(f.interstitials, 1);
}

// Two boards for player 1, then a wrong pair; player 2 meets the same two
// boards in other places and a fresh third, which is not recorded.
TEST(DuelWalkThrough, PlayerTwoReplaysPlayerOnesBoardsReshuffledThenFreshOnes) {
  DuelFixture f;
  f.open(nullptr);
  f.start();
  std::vector<std::vector<std::string>> firstTurn;
  for (int board = 1; board <= 2; ++board) {
    firstTurn.push_back(f.words());
    f.clearBoard();
    f.follow();
  }
  firstTurn.push_back(f.words());
  f.wrongPair();
  f.engine.advance(screens::kWrongResetMs + 20);
  const int64_t player1 = f.rules().score();
  f.press("window-continue-button");
  const json& handOver = f.follow();
  EXPECT_EQ(handOver["status"], 1);
  EXPECT_EQ(handOver["player"], 2);
  EXPECT_EQ(handOver["player1_score"], player1);
  EXPECT_EQ(handOver["generated_words"].size(), 3u);
  EXPECT_EQ(f.textOf("line-2"), "Player 2, get ready!");

  f.start();
  for (int board = 0; board < 3; ++board) {
    EXPECT_EQ(sorted(f.words()), sorted(firstTurn[board])) << "board " << board + 1;
    EXPECT_NE(f.words(), firstTurn[board]) << "board " << board + 1 << " in other places";
    f.clearBoard();
    f.follow();
  }
  std::vector<std::string> drawn;
  for (const auto& entry : json::parse(boards::readBoardHistory(*f.ctx.services.settings).lastText))
    drawn.push_back(entry["word"]);
  EXPECT_EQ(sorted(f.words()), sorted(drawn)) << "past the list, the board just drawn";
  f.clearBoard();
  EXPECT_EQ(f.changes.back().params["generated_words"].size(), 3u) << "player 2's own board";
  f.follow();

  f.wrongPair();
  f.engine.advance(screens::kWrongResetMs + 20);
  const int64_t player2 = f.rules().score();
  f.press("window-continue-button");
  const json& result = f.follow();
  EXPECT_EQ(
      result,
      json({{"status", 3}, {"player", 2}, {"player1_score", player1}, {"player2_score", player2}}));
  EXPECT_EQ(f.interstitials, 0) << "no interstitial within a duel";
  EXPECT_EQ(f.find("tile-1"), nullptr);
  EXPECT_EQ(f.textOf("line-2"), std::to_string(player1) + " : " + std::to_string(player2));
}

TEST(DuelReplay, ADamagedRecordedBoardIsReplacedByTheFreshOne) {
  DuelFixture f;
  f.open({{"status", 2},
          {"player", 2},
          {"generated_words", json::array({json::array({{{"word", "lonely"}}})})}});
  EXPECT_TRUE(f.screen().tileAt(28).active) << "a full board";
  EXPECT_THROW(f.tileOf("lonely"), std::logic_error) << "the damaged board is never laid out";
}

// The higher score wins and equal scores are a draw, 0 : 0 included. The score line keeps player 1
// on the left whoever wins, as in 3 : 21.
TEST(DuelResult, TheHeaderNamesTheWinnerOrADraw) {
  const struct {
    const char* lang;
    int64_t p1, p2;
    const char* header;
    const char* scores;
  } cases[] = {
      {"en", 14, 9, "Player 1 wins the game!", "14 : 9"},
      {"en", 3, 21, "Player 2 wins the game!", "3 : 21"},
      {"ru", 14, 9, "Игрок 1 победил в игре!", "14 : 9"},
      {"en", 6, 6, "Draw!", "6 : 6"},
      {"ru", 0, 0, "Ничья!", "0 : 0"},
  };
  for (const auto& c : cases) {
    DuelFixture f(duelWords(), c.lang);
    f.open({{"status", 3}, {"player", 2}, {"player1_score", c.p1}, {"player2_score", c.p2}});
    EXPECT_EQ(f.textOf("line-1"), c.header);
    EXPECT_EQ(f.textOf("line-2"), c.scores);
    EXPECT_EQ(f.find("tile-1"), nullptr);
  }
}

TEST(DuelResult, RematchStartsTheSameDuelAgainAtPlayerOnesHandOver) {
  DuelFixture f;
  f.open({{"status", 3}, {"player", 2}, {"player1_score", 4}, {"player2_score", 9}});
  f.press("window-rematch-button");
  ASSERT_EQ(f.changes.size(), 1u) << "directly, as between the duel's own screens";
  EXPECT_EQ(f.changes[0].scene, "versusmistake");
  EXPECT_EQ(f.changes[0].params, json::object()) << "a new duel: both scores gone";
  f.follow();
  EXPECT_EQ(f.find("hand-over-window")->fields["player"], 1);
}

TEST(DuelResult, MenuLeavesThroughTheLoadingWindowWithAnInterstitial) {
  DuelFixture f;
  f.open({{"status", 3}, {"player1_score", 1}, {"player2_score", 2}});
  // Drops the sounds made while the screen opened, so a click found below comes from the button.
  f.audio.clearRecords();
  f.press("window-menu-button");
  f.engine.advance(boards::kLoadingDelayToMenuMs + 50);
  ASSERT_EQ(f.changes.size(), 1u);
  EXPECT_EQ(f.changes[0].scene, "menu");
  EXPECT_EQ(f.interstitials, 1);
  // Searches all the plays because other sounds may start on the way to the menu.
  const bool clicked =
      std::any_of(f.audio.plays.begin(), f.audio.plays.end(),
                  [](const auto& play) { return play.file == "sounds/click.mp3"; });
  EXPECT_TRUE(clicked);
}

}  // namespace
