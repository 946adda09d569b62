// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>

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

int mixerVolume(double volume) {
  return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

}  // namespace

struct SdlAudio::State {
  struct Clip {
    std::string path;
    bool stream = false;
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;  // a sound, or a stream decoded whole when the music is taken
  };
  struct Slot {
    bool active = false;
    bool onMusic = false;
    int clip = 0;
    std::function<void(bool)> onComplete;
  };

  State(Engine& e, std::string dir) : engine(e), resourceDir(std::move(dir)) {
    channelVolume.fill(1.0);
  }

  Engine& engine;
  std::string resourceDir;
  std::weak_ptr<State> self;
  // The device is open while anything plays and for a moment after; a
  // silent game holds none, so no mixing thread wakes. It opens again, with
  // the format it first had, before the next sound is loaded or started.
  bool deviceOpen = false;
  int deviceRate = 0, deviceChannels = 0;
  Uint16 deviceFormat = 0;
  Uint32 silentSince = 0;  // SDL ticks when the last sound ended
  std::map<int, Clip> clips;
  int nextClip = 1;
  std::array<Slot, kAudioChannels + 1> slots;
  // Bumped whenever a channel starts or is stopped, so that a finish report
  // from the mixer's thread about an earlier sound on it is recognised as stale.
  std::array<std::atomic<uint64_t>, kAudioChannels + 1> generation{};
  std::atomic<int> musicChannel{0};
  double master = 1;
  std::array<double, kAudioChannels + 1> channelVolume{};

  void reportFinished(int channel) {
    if (channel < 1 || channel > kAudioChannels) return;
    uint64_t gen = generation[channel].load();
    engine.post([weak = self, channel, gen] {
      if (auto state = weak.lock()) state->finishedByItself(channel, gen);
    });
  }

  void finishedByItself(int channel, uint64_t gen) {
    if (generation[channel].load() != gen || !slots[channel].active) return;
    if (auto callback = release(channel)) callback(true);
  }

  // Frees the slot and hands back its completion callback.
  std::function<void(bool)> release(int channel) {
    Slot& slot = slots[channel];
    if (slot.onMusic) musicChannel = 0;
    auto callback = std::move(slot.onComplete);
    slot = Slot{};
    if (!anyActive()) silentSince = SDL_GetTicks();
    return callback;
  }

  bool anyActive() const {
    return std::any_of(slots.begin() + 1, slots.end(), [](const Slot& s) { return s.active; });
  }

  void halt(int channel) {
    if (!slots[channel].active) return;
    ++generation[channel];
    if (slots[channel].onMusic) {
      Mix_HaltMusic();
    } else {
      Mix_HaltChannel(channel - 1);
    }
    if (auto callback = release(channel)) {
      engine.post([callback = std::move(callback)] { callback(false); });
    }
  }

  int firstFreeChannel() const {
    for (int c = 1; c <= kAudioChannels; ++c) {
      if (!slots[c].active) return c;
    }
    return 0;
  }

  Mix_Chunk* chunkFor(Clip& clip) {
    if (!clip.chunk) clip.chunk = Mix_LoadWAV(clip.path.c_str());
    if (!clip.chunk) log::warning("audio: cannot decode %s: %s", clip.path.c_str(), Mix_GetError());
    return clip.chunk;
  }

  void applyVolume(int channel) {
    if (!deviceOpen) return;  // applied when it opens
    int volume = mixerVolume(master * channelVolume[channel]);
    Mix_Volume(channel - 1, volume);
    if (musicChannel == channel) Mix_VolumeMusic(volume);
  }

  bool start(int channel, Clip& clip, int loops) {
    ++generation[channel];
    if (clip.stream && clip.music && musicChannel == 0) {
      musicChannel = channel;
      applyVolume(channel);
      // Mix_PlayMusic counts plays, not repetitions.
      if (Mix_PlayMusic(clip.music, loops < 0 ? -1 : loops + 1) == 0) return true;
      musicChannel = 0;
      return false;
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return false;
    applyVolume(channel);
    return Mix_PlayChannel(channel - 1, chunk, loops) != -1;
  }

  void freeClip(Clip& clip) {
    if (clip.music) Mix_FreeMusic(clip.music);
    if (clip.chunk) Mix_FreeChunk(clip.chunk);
    clip.music = nullptr;
    clip.chunk = nullptr;
  }

  // Decoded clips hold samples in the device's format: a device that came
  // back in another one has them decoded again.
  void reloadClips() {
    for (auto& [id, clip] : clips) {
      const bool hadChunk = clip.chunk != nullptr;
      freeClip(clip);
      if (clip.stream) clip.music = Mix_LoadMUS(clip.path.c_str());
      if (!clip.stream || hadChunk) clip.chunk = Mix_LoadWAV(clip.path.c_str());
    }
  }

  bool openDevice();
  void closeDevice();
};

namespace {

// The mixer has one set of hooks per process, so there is one open SdlAudio.
std::atomic<SdlAudio::State*> openState{nullptr};

void onChannelFinished(int mixerChannel) {
  if (auto* state = openState.load()) state->reportFinished(mixerChannel + 1);
}

void onMusicFinished() {
  if (auto* state = openState.load()) state->reportFinished(state->musicChannel.load());
}

}  // namespace

bool SdlAudio::State::openDevice() {
  if (deviceOpen) return true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    log::warning("audio: cannot open a device: %s", Mix_GetError());
    return false;
  }
  deviceOpen = true;
  Mix_AllocateChannels(kAudioChannels);
  Mix_ChannelFinished(onChannelFinished);
  Mix_HookMusicFinished(onMusicFinished);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  const bool first = deviceRate == 0;
  if (!first && (rate != deviceRate || format != deviceFormat || channels != deviceChannels)) {
    reloadClips();
  }
  deviceRate = rate, deviceFormat = format, deviceChannels = channels;
  for (int c = 1; c <= kAudioChannels; ++c) applyVolume(c);
  silentSince = SDL_GetTicks();
  return true;
}

void SdlAudio::State::closeDevice() {
  if (!deviceOpen) return;
  Mix_CloseAudio();
  deviceOpen = false;
}

std::unique_ptr<SdlAudio> SdlAudio::create(Engine& engine, const std::string& resourceDir) {
  if (openState.load()) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warning("audio: no audio subsystem: %s", SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3);
  auto state = std::make_shared<State>(engine, resourceDir);
  state->self = state;
  if (!state->openDevice()) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  openState = state.get();
  return std::unique_ptr<SdlAudio>(new SdlAudio(std::move(state)));
}

SdlAudio::SdlAudio(std::shared_ptr<State> state) : state_(std::move(state)) {}

SdlAudio::~SdlAudio() {
  // Unhooking takes the mixer's lock, so no report is under way afterwards.
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  openState = nullptr;
  if (state_->deviceOpen) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [id, clip] : state_->clips) state_->freeClip(clip);
  state_->clips.clear();
  state_->closeDevice();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::isDeviceOpen() const {
  return state_->deviceOpen;
}

double SdlAudio::rest() {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  // The last sound's end is still in the device's buffers for a moment
  // after the mixer let it go: the device is kept until it has been heard,
  // so that nothing is cut off into a click.
  constexpr Uint32 kTailMs = 250;
  State& state = *state_;
  // A sound that plays reports its end, which wakes the loop; one paused by
  // pauseAll keeps the device, so that it can go on where it stopped.
  if (!state.deviceOpen || state.anyActive()) return kNever;
  const Uint32 quiet = SDL_GetTicks() - state.silentSince;
  if (quiet < kTailMs) return double(kTailMs - quiet);
  state.closeDevice();
  return kNever;
}

AudioHandle SdlAudio::loadSound(const std::string& file) {
  if (!state_->openDevice()) return {};  // samples are decoded into its format
  State::Clip clip{resolvePath(state_->resourceDir, file), false};
  clip.chunk = Mix_LoadWAV(clip.path.c_str());
  if (!clip.chunk) {
    log::warning("audio: cannot load %s: %s", clip.path.c_str(), Mix_GetError());
    return {};
  }
  int id = state_->nextClip++;
  state_->clips.emplace(id, std::move(clip));
  return AudioHandle{id};
}

AudioHandle SdlAudio::loadStream(const std::string& file) {
  if (!state_->openDevice()) return {};
  State::Clip clip{resolvePath(state_->resourceDir, file), true};
  clip.music = Mix_LoadMUS(clip.path.c_str());
  if (!clip.music) {
    log::warning("audio: cannot open %s: %s", clip.path.c_str(), Mix_GetError());
    return {};
  }
  int id = state_->nextClip++;
  state_->clips.emplace(id, std::move(clip));
  return AudioHandle{id};
}

void SdlAudio::dispose(AudioHandle handle) {
  auto it = state_->clips.find(handle.id);
  if (it == state_->clips.end()) return;
  for (int c = 1; c <= kAudioChannels; ++c) {
    if (state_->slots[c].active && state_->slots[c].clip == handle.id) state_->halt(c);
  }
  state_->freeClip(it->second);
  state_->clips.erase(it);
}

int SdlAudio::play(AudioHandle handle, PlayOptions options) {
  auto it = state_->clips.find(handle.id);
  if (it == state_->clips.end()) return 0;
  int channel = options.channel;
  if (channel < 0 || channel > kAudioChannels) return 0;
  if (channel == 0) channel = state_->firstFreeChannel();
  if (channel == 0) return 0;
  state_->halt(channel);
  if (!state_->openDevice()) return 0;
  if (!state_->start(channel, it->second, options.loops)) {
    log::warning("audio: cannot play %s: %s", it->second.path.c_str(), Mix_GetError());
    return 0;
  }
  auto& slot = state_->slots[channel];
  slot.active = true;
  slot.onMusic = state_->musicChannel == channel;
  slot.clip = handle.id;
  slot.onComplete = std::move(options.onComplete);
  return channel;
}

void SdlAudio::stop(int channel) {
  if (channel == 0) {
    for (int c = 1; c <= kAudioChannels; ++c) state_->halt(c);
  } else if (channel > 0 && channel <= kAudioChannels) {
    state_->halt(channel);
  }
}

void SdlAudio::rewind(AudioHandle handle) {
  int channel = state_->musicChannel;
  if (channel != 0 && state_->slots[channel].clip == handle.id) Mix_RewindMusic();
}

void SdlAudio::setVolume(double volume, int channel) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (channel == 0) {
    state_->master = volume;
    for (int c = 1; c <= kAudioChannels; ++c) state_->applyVolume(c);
  } else if (channel > 0 && channel <= kAudioChannels) {
    state_->channelVolume[channel] = volume;
    state_->applyVolume(channel);
  }
}

double SdlAudio::volume(int channel) const {
  if (channel == 0) return state_->master;
  if (channel < 0 || channel > kAudioChannels) return 0;
  return state_->channelVolume[channel];
}

bool SdlAudio::isPlaying(int channel) const {
  return channel >= 1 && channel <= kAudioChannels && state_->slots[channel].active;
}

void SdlAudio::pauseAll() {
  if (!state_->deviceOpen) return;  // nothing plays
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void SdlAudio::resumeAll() {
  if (!state_->deviceOpen) return;
  Mix_Resume(-1);
  Mix_ResumeMusic();
}

}  // namespace engine
