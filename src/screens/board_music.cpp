// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/board_music.h"

#include <vector>

namespace screens {

// Every callback holds the state weakly: once the screen's music is gone, a
// late completion or pause timer finds nothing and starts nothing.
struct BoardMusic::State : std::enable_shared_from_this<BoardMusic::State> {
  engine::Engine* engine = nullptr;
  bool musicOn = false;
  bool stopped = false;
  std::array<engine::AudioHandle, kBoardTracks.size()> tracks{};
  int track = 0;    // 1..4
  int channel = 0;  // where the current track plays
  engine::TimerHandle pending;

  engine::Audio* audio() const { return engine->audio; }

  // bg_music1: the first track of a screen, chosen at random.
  void bg_music1() { play(static_cast<int>(engine->random().between(1, kBoardTracks.size()))); }

  // bg_music2 to bg_music5: tracks 1 to 4 of the cycle.
  void play(int number) {
    if (stopped || !audio()) return;
    // Set before playback starts, because ended() compares against it to recognise the current
    // track.
    track = number;
    const auto handle = tracks[static_cast<size_t>(number - 1)];
    if (!handle) return;
    engine::PlayOptions options;
    std::weak_ptr<State> weak = weak_from_this();
    options.onComplete = [weak, number](bool completed) {
      if (auto self = weak.lock()) self->ended(number, completed);
    };
    channel = audio()->play(handle, std::move(options));
  }

  void ended(int number, bool completed) {
    // A track cut short reports completed as false, and a late report from an earlier track has
    // another number; neither may advance the cycle.
    if (!completed || stopped || number != track) return;
    // The stream is reused on the next round, so it is rewound to play from its beginning again.
    audio()->rewind(tracks[static_cast<size_t>(number - 1)]);
    audio()->stop(channel);
    channel = 0;
    // Track 1 gives 1 % 4 + 1 = 2, and track 4 gives 4 % 4 + 1 = 1, which closes the cycle.
    const int next = number % static_cast<int>(kBoardTracks.size()) + 1;
    track = next;
    later([next](State& self) { self.play(next); });
  }

  void later(std::function<void(State&)> step) {
    std::weak_ptr<State> weak = weak_from_this();
    pending = engine->performWithDelay(kMusicPauseMs, [weak, step](const engine::TimerEvent&) {
      if (auto self = weak.lock(); self && !self->stopped) step(*self);
    });
  }

  void stop() {
    // The destructor calls this again after an explicit stop, so a second call does nothing.
    if (stopped) return;
    stopped = true;
    engine->cancelTimer(pending);
    if (audio() && channel != 0) audio()->stop(channel);
    channel = 0;
    track = 0;
  }
};

BoardMusic::BoardMusic(engine::Engine& engine, bool musicOn) : state_(std::make_shared<State>()) {
  state_->engine = &engine;
  state_->musicOn = musicOn;
  if (auto* audio = engine.audio) {
    for (size_t i = 0; i < kBoardTracks.size(); ++i)
      state_->tracks[i] = audio->loadStream(kBoardTracks[i]);
    audio->setVolume(kMusicVolume);
  }
  if (musicOn) state_->later([](State& self) { self.bg_music1(); });
}

BoardMusic::~BoardMusic() {
  // Playback and the pending timer end before the streams are disposed of, so no callback can
  // start a closed track.
  state_->stop();
  if (auto* audio = state_->audio()) {
    for (const auto handle : state_->tracks) {
      if (handle) audio->dispose(handle);
    }
  }
}

void BoardMusic::stop() {
  state_->stop();
}

int BoardMusic::currentTrack() const {
  return state_->track;
}

}  // namespace screens
