// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/audio_file.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>

namespace synth {

namespace {

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// For writing, info must already hold the format; for reading, the library fills it in. A failed
// open leaves no handle, so the error text is asked for with nullptr.
SoundFile open(const std::string& path, int mode, SF_INFO& info) {
  SoundFile file(sf_open(path.c_str(), mode, &info), sf_close);
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  return file;
}

}  // namespace

void writeWav(const std::string& path, const Audio& audio) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SoundFile file = open(path, SFM_WRITE, info);
  // A sample past full scale becomes full scale instead of wrapping round.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto count = static_cast<sf_count_t>(audio.frames());
  if (sf_writef_float(file.get(), audio.samples.data(), count) != count) {
    throw std::runtime_error(path + ": " + sf_strerror(file.get()));
  }
}

Audio readAudio(const std::string& path) {
  SF_INFO info{};
  SoundFile file = open(path, SFM_READ, info);
  Audio audio;
  audio.sampleRate = info.samplerate;
  audio.channels = info.channels;
  // MP3 files do not always know their length in advance: read in blocks.
  std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    sf_count_t got = sf_readf_float(file.get(), block.data(), 4096);
    if (got <= 0) break;
    // got counts frames, and the last block is usually partly filled: 100 stereo frames append 200
    // floats, leaving the stale rest of the block out.
    audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + got * info.channels);
  }
  return audio;
}

}  // namespace synth
