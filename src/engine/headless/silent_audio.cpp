// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/headless/silent_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/system_text.h"

namespace engine {

namespace {

std::string resolvePath(const std::string& dir, const std::string& file) {
  const std::filesystem::path path = pathFromUtf8(file);
  if (path.is_absolute() || dir.empty()) return file;
  return utf8FromPath(pathFromUtf8(dir) / path);
}

// Opens SDL_mixer on the dummy driver (unless the audio subsystem is up
// already) only to read the lengths of files. It is open only while files
// are loaded: the dummy device mixes on a thread of its own that wakes
// twenty times a second for as long as it is open.
class LengthMeter {
 public:
  LengthMeter() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
      subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    } else {
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (subsystem_) {
      Mix_Init(MIX_INIT_MP3);
      open_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
    }
    if (!open_) log::warning("audio: cannot measure sounds: %s", SDL_GetError());
  }
  ~LengthMeter() {
    if (open_) Mix_CloseAudio();
    if (subsystem_) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  LengthMeter(const LengthMeter&) = delete;
  LengthMeter& operator=(const LengthMeter&) = delete;

  bool available() const { return open_; }

  // Seconds; nothing when the file cannot be decoded.
  std::optional<double> seconds(const std::string& path) const {
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) return std::nullopt;
    double length = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    if (length < 0) return std::nullopt;
    return length;
  }

 private:
  bool subsystem_ = false;
  bool open_ = false;
};

}  // namespace

struct SilentAudio::State {
  struct Clip {
    std::string file;
    double durationMs = 0;
  };
  struct Slot {
    bool active = false;
    int clip = 0;
    std::function<void(bool)> onComplete;
    TimerHandle timer;
    bool endless = false;
    double endsAt = 0;       // engine ms, when not paused
    double remainingMs = 0;  // while paused
    uint64_t generation = 0;
  };

  State(Engine& e, std::string dir) : engine(e), resourceDir(std::move(dir)) {
    channelVolume.fill(1.0);
  }

  Engine& engine;
  std::string resourceDir;
  std::weak_ptr<State> self;
  std::unique_ptr<LengthMeter> meter;  // while files are being loaded
  std::map<int, Clip> clips;
  int nextClip = 1;
  std::array<Slot, kAudioChannels + 1> slots;
  double master = 1;
  std::array<double, kAudioChannels + 1> channelVolume{};
  bool paused = false;

  // The meter for a load; a run of loads in one turn of the event loop
  // shares it, and it closes at the next turn.
  LengthMeter& openMeter() {
    if (!meter) {
      meter = std::make_unique<LengthMeter>();
      engine.post([weak = self] {
        if (auto state = weak.lock()) state->meter.reset();
      });
    }
    return *meter;
  }

  void arm(int channel, double delayMs) {
    Slot& slot = slots[channel];
    slot.endsAt = engine.now() + delayMs;
    slot.timer = engine.performWithDelay(
        delayMs, [weak = self, channel, gen = slot.generation](const TimerEvent&) {
          auto state = weak.lock();
          if (state && state->slots[channel].generation == gen) state->finish(channel, true);
        });
  }

  void finish(int channel, bool completed) {
    Slot& slot = slots[channel];
    if (!slot.active) return;
    if (slot.timer) engine.cancelTimer(slot.timer);
    auto callback = std::move(slot.onComplete);
    uint64_t next = slot.generation + 1;
    slot = Slot{};
    slot.generation = next;
    if (callback) engine.post([callback = std::move(callback), completed] { callback(completed); });
  }

  int firstFreeChannel() const {
    for (int c = 1; c <= kAudioChannels; ++c) {
      if (!slots[c].active) return c;
    }
    return 0;
  }
};

SilentAudio::SilentAudio(Engine& engine, std::string resourceDir)
    : state_(std::make_shared<State>(engine, std::move(resourceDir))) {
  state_->self = state_;
}

SilentAudio::~SilentAudio() {
  for (int c = 1; c <= kAudioChannels; ++c) {
    if (state_->slots[c].timer) state_->engine.cancelTimer(state_->slots[c].timer);
  }
}

AudioHandle SilentAudio::load(const std::string& file, bool /*stream*/) {
  std::string path = resolvePath(state_->resourceDir, file);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    log::warning("audio: cannot open %s", path.c_str());
    return {};
  }
  double durationMs = 0;
  if (LengthMeter& meter = state_->openMeter(); meter.available()) {
    auto seconds = meter.seconds(path);
    if (!seconds) {
      log::warning("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
      return {};
    }
    durationMs = *seconds * 1000.0;
  }
  int id = state_->nextClip++;
  state_->clips.emplace(id, State::Clip{file, durationMs});
  return AudioHandle{id};
}

AudioHandle SilentAudio::loadSound(const std::string& file) {
  return load(file, false);
}
AudioHandle SilentAudio::loadStream(const std::string& file) {
  return load(file, true);
}

void SilentAudio::dispose(AudioHandle handle) {
  for (int c = 1; c <= kAudioChannels; ++c) {
    if (state_->slots[c].active && state_->slots[c].clip == handle.id) state_->finish(c, false);
  }
  state_->clips.erase(handle.id);
}

int SilentAudio::play(AudioHandle handle, PlayOptions options) {
  auto it = state_->clips.find(handle.id);
  if (it == state_->clips.end()) return 0;
  int channel = options.channel;
  if (channel < 0 || channel > kAudioChannels) return 0;
  if (channel == 0) channel = state_->firstFreeChannel();
  if (channel == 0) return 0;
  state_->finish(channel, false);

  State::Slot& slot = state_->slots[channel];
  slot.active = true;
  slot.clip = handle.id;
  slot.onComplete = std::move(options.onComplete);
  slot.endless = options.loops < 0;
  double total = it->second.durationMs * (options.loops + 1);
  if (slot.endless) {
    // Plays until stopped.
  } else if (state_->paused) {
    slot.remainingMs = total;
  } else {
    state_->arm(channel, total);
  }
  plays_.push_back({it->second.file, channel, options.loops, state_->engine.now()});
  if (plays_.size() > kPlaysKept) plays_.pop_front();
  return channel;
}

void SilentAudio::stop(int channel) {
  if (channel == 0) {
    for (int c = 1; c <= kAudioChannels; ++c) state_->finish(c, false);
  } else if (channel > 0 && channel <= kAudioChannels) {
    state_->finish(channel, false);
  }
}

void SilentAudio::rewind(AudioHandle handle) {
  auto it = state_->clips.find(handle.id);
  if (it == state_->clips.end()) return;
  double length = it->second.durationMs;
  for (int c = 1; c <= kAudioChannels; ++c) {
    State::Slot& slot = state_->slots[c];
    if (!slot.active || slot.clip != handle.id || slot.endless) continue;
    // Back to the start of the pass that is playing; later passes stay.
    double left = state_->paused ? slot.remainingMs : slot.endsAt - state_->engine.now();
    double passes = length > 0 ? std::ceil(left / length) : 0;
    double total = std::max(passes, 1.0) * length;
    if (state_->paused) {
      slot.remainingMs = total;
    } else {
      state_->engine.cancelTimer(slot.timer);
      state_->arm(c, total);
    }
  }
}

void SilentAudio::setVolume(double volume, int channel) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (channel == 0) {
    state_->master = volume;
  } else if (channel > 0 && channel <= kAudioChannels) {
    state_->channelVolume[channel] = volume;
  }
}

double SilentAudio::volume(int channel) const {
  if (channel == 0) return state_->master;
  if (channel < 0 || channel > kAudioChannels) return 0;
  return state_->channelVolume[channel];
}

bool SilentAudio::isPlaying(int channel) const {
  return channel >= 1 && channel <= kAudioChannels && state_->slots[channel].active;
}

void SilentAudio::pauseAll() {
  if (state_->paused) return;
  state_->paused = true;
  for (int c = 1; c <= kAudioChannels; ++c) {
    State::Slot& slot = state_->slots[c];
    if (!slot.active || slot.endless) continue;
    slot.remainingMs = std::max(0.0, slot.endsAt - state_->engine.now());
    state_->engine.cancelTimer(slot.timer);
    slot.timer = {};
  }
}

void SilentAudio::resumeAll() {
  if (!state_->paused) return;
  state_->paused = false;
  for (int c = 1; c <= kAudioChannels; ++c) {
    State::Slot& slot = state_->slots[c];
    if (slot.active && !slot.endless) state_->arm(c, slot.remainingMs);
  }
}

double SilentAudio::durationMs(AudioHandle handle) const {
  auto it = state_->clips.find(handle.id);
  return it == state_->clips.end() ? 0 : it->second.durationMs;
}

}  // namespace engine
