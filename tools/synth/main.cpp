// SPDX-License-Identifier: GPL-3.0-or-later
// synth: renders a sound description to a WAV file at the game's common
// loudness, and reports the levels.
//
//   synth DESCRIPTION OUT.wav    render one sound
//   synth --measure FILE...      report the levels of existing sound files
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "synth/audio_file.h"
#include "synth/loudness.h"
#include "synth/renderer.h"
#include "synth/score_parser.h"

namespace {

void report(const std::string& name, const synth::Level& level) {
  std::printf("%s: %.2f s, peak %.2f dBFS, rms %.2f dBFS, loudness %.2f LUFS\n", name.c_str(),
              level.seconds, level.peakDb, level.rmsDb, level.loudness);
}

int renderOne(const std::string& descriptionPath, const std::string& outPath) {
  std::ifstream in(descriptionPath);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be opened\n", descriptionPath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  synth::Score score;
  try {
    score = synth::parseScore(text.str());
  } catch (const synth::ScoreError& error) {
    std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.what());
    return 1;
  }
  synth::Audio audio = synth::render(score);
  report(outPath, synth::normalise(audio));
  synth::writeWav(outPath, audio);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::string(argv[1]) == "--measure") {
      for (int i = 2; i < argc; ++i) report(argv[i], synth::measure(synth::readAudio(argv[i])));
      return 0;
    }
    if (argc == 3) return renderOne(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "synth: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: synth DESCRIPTION OUT.wav | synth --measure FILE...\n");
  return 2;
}
