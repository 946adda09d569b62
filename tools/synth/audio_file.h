// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound files through libsndfile: 16-bit WAV out; WAV, MP3 and the other
// formats libsndfile knows in.
#include <string>

#include "synth/audio.h"

namespace synth {

// Throws std::runtime_error when the file cannot be written.
void writeWav(const std::string& path, const Audio& audio);

// Throws std::runtime_error when the file cannot be read.
Audio readAudio(const std::string& path);

}  // namespace synth
