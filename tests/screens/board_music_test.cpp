// SPDX-License-Identifier: GPL-3.0-or-later
// The board music: a random first track, then the cycle, and silence once
// the screen is left.
#include "screens/board_music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
using screens::kBoardTracks;
using screens_test::ScreenFixture;

// Numbers the tracks from 1 in the order of kBoardTracks, and gives 0 for a file that is not board
// music, such as a sound effect.
int trackNumber(const std::string& file) {
  const auto found = std::find(kBoardTracks.begin(), kBoardTracks.end(), file);
  return found == kBoardTracks.end() ? 0 : static_cast<int>(found - kBoardTracks.begin()) + 1;
}

// Searches from the newest play backwards and skips the effects, so it finds the latest track even
// when clicks came after it. 0 means that no track has played.
int musicChannel(const ScreenFixture& f) {
  for (auto it = f.audio.plays.rbegin(); it != f.audio.plays.rend(); ++it) {
    if (trackNumber(it->file) != 0) return it->channel;
  }
  return 0;
}

TEST(BoardMusic, ARandomTrackAfter100MsThenTheCycle) {
  ScreenFixture f;
  f.open({{"level", 1}});
  EXPECT_DOUBLE_EQ(f.audio.overall, 0.5);
  // The checks at 80 and 120 ms enclose the 100 ms start: nothing before it, one track after it.
  f.engine.advance(80);
  EXPECT_TRUE(f.audio.musicPlayed().empty());
  f.engine.advance(40);
  ASSERT_EQ(f.audio.musicPlayed().size(), 1u);
  int track = trackNumber(f.audio.musicPlayed()[0]);
  ASSERT_NE(track, 0);

  // Five steps through four tracks pass the end of the list at least once, whichever track came
  // first.
  for (int step = 0; step < 5; ++step) {
    // Reports the track as ended, which makes the screen rewind it and start the wait for the next
    // one.
    f.audio.finish(musicChannel(f));
    EXPECT_EQ(f.audio.rewound.back(), kBoardTracks[static_cast<size_t>(track - 1)]);
    f.engine.advance(80);
    EXPECT_EQ(f.audio.musicPlayed().size(), static_cast<size_t>(step + 1)) << "a pause first";
    f.engine.advance(40);
    ASSERT_EQ(f.audio.musicPlayed().size(), static_cast<size_t>(step + 2));
    const int next = trackNumber(f.audio.musicPlayed().back());
    // Tracks count from 1, so 1 leads to 2 and 4 gives 4 % 4 + 1 = 1.
    EXPECT_EQ(next, track % 4 + 1);
    track = next;
  }
}

TEST(BoardMusic, LeavingStopsTheTrackAndStartsNoOther) {
  ScreenFixture f;
  f.open({{"level", 1}});
  f.engine.advance(120);
  const int channel = musicChannel(f);
  ASSERT_TRUE(f.audio.isPlaying(channel));
  f.tapObject("menu-button");
  EXPECT_FALSE(f.audio.isPlaying(channel));
  // Ten times the usual pause between tracks; a timer left alive would have started another one by
  // now.
  f.engine.advance(1000);
  EXPECT_EQ(f.audio.musicPlayed().size(), 1u);
}

TEST(BoardMusic, MusicOffStartsNothing) {
  ScreenFixture f;
  f.ctx.services.settings->setSetting("nomusic", 1);
  f.open({{"level", 1}});
  f.engine.advance(1000);
  EXPECT_TRUE(f.audio.musicPlayed().empty());
}

TEST(BoardSounds, EffectsFollowTheSoundSwitch) {
  for (const int nosound : {0, 1}) {
    ScreenFixture f;
    f.ctx.services.settings->setSetting("nosound", nosound);
    f.open({{"level", 1}});
    f.tap(f.tileOf("w1.1"));
    f.tap(f.tileOf("w2.1"));
    const auto played = [&](const std::string& file) {
      return std::any_of(f.audio.plays.begin(), f.audio.plays.end(),
                         [&](const auto& p) { return p.file == file; });
    };
    EXPECT_EQ(played("sounds/touch.mp3"), nosound == 0);
    EXPECT_EQ(played("sounds/error.mp3"), nosound == 0);
  }
}

// Bar buttons click; the hint and the result windows' buttons make no sound.
TEST(BoardSounds, OnlyTheBarsMenuAndRestartClick) {
  // The windows' buttons exist only once the board has ended, so each case first brings its board
  // to the state that shows the button.
  const auto clearBoard = [](ScreenFixture& f) { f.clearBoard(); };
  const auto timeUp = [](ScreenFixture& f) { f.engine.advance(1010); };
  const auto none = [](ScreenFixture&) {};
  const struct {
    const char* button;
    std::function<void(ScreenFixture&)> before;
    int level, timeLeft;
    bool clicks;
  } cases[] = {
      {"menu-button", none, 1, 0, true},
      {"restart-button", none, 1, 0, true},
      {"hint-button", none, 1, 0, false},
      {"next-button", clearBoard, 1, 0, false},
      {"window-menu-button", clearBoard, 1, 0, false},
      {"window-restart-button", timeUp, 6, 1, false},
  };
  for (const auto& c : cases) {
    ScreenFixture f;
    json record = {{"level", c.level}};
    if (c.timeLeft > 0) record["time_left"] = c.timeLeft;
    f.open(record);
    c.before(f);
    // Forgets what opening and finishing the board played, leaving only the sounds of the tap.
    f.audio.plays.clear();
    f.tapObject(c.button);
    std::vector<std::string> effects;
    for (const auto& play : f.audio.plays) {
      // A track may start at the same moment; it is music and not an answer to the tap.
      if (trackNumber(play.file) == 0) effects.push_back(play.file);
    }
    EXPECT_EQ(effects,
              c.clicks ? std::vector<std::string>{"sounds/click.mp3"} : std::vector<std::string>{})
        << c.button;
  }
}

TEST(BoardSounds, APairBreaksWithGlassAndAnEmptyBoardPlaysTheFanfare) {
  ScreenFixture f;
  f.open({{"level", 1}});
  const auto pairs = f.drawnPairs();
  f.pair(pairs[0].first, pairs[0].second);
  // This refers into the list of plays, so it must not be read after clearBoard() has added more.
  const auto& last = f.audio.plays.back().file;
  EXPECT_TRUE(last == "sounds/glass1.mp3" || last == "sounds/glass2.mp3") << last;
  f.clearBoard();
  EXPECT_EQ(f.audio.plays.back().file, "sounds/fanfare_2.mp3");
}

}  // namespace
