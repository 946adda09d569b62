// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/score_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using synth::Note;
using synth::parseScore;
using synth::Score;
using synth::ScoreError;

constexpr const char* kOneInstrument =
    "instrument keys\n"
    "  wave sine\n"
    "end\n";

Score withKeys(const std::string& rest) {
  return parseScore(std::string(kOneInstrument) + rest);
}

TEST(NoteNames, NumbersAndFrequencies) {
  struct Case {
    const char* name;
    int number;
  };
  // The number is 12 * (octave + 1) plus the semitone within the octave: Bb-1 is 0 + 10.
  // Accidentals may cross into the next octave, so B#4 is 60 + 12 = 72 and Cb4 is 59. Names
  // outside 0 to 127 give -1 like malformed ones: C10 would be 132 and C-2 would be -12.
  const Case cases[] = {{"A4", 69}, {"C4", 60},  {"C#3", 49}, {"Db3", 49}, {"Bb-1", 10},
                        {"C-1", 0}, {"G9", 127}, {"B#4", 72}, {"Cb4", 59}, {"H4", -1},
                        {"c4", -1}, {"C", -1},   {"C#", -1},  {"C10", -1}, {"C4x", -1},
                        {"", -1},   {"C-2", -1}};
  for (const Case& c : cases) EXPECT_EQ(synth::noteNumber(c.name), c.number) << c.name;
  EXPECT_DOUBLE_EQ(synth::noteFrequency(69), 440.0);
  EXPECT_DOUBLE_EQ(synth::noteFrequency(81), 880.0);
  EXPECT_NEAR(synth::noteFrequency(60), 261.63, 0.01);
}

// At 120 bpm a beat is half a second, so a step of 0.5 beats is 0.25 s.
TEST(Phrases, HoldsRestsChordsAndVelocities) {
  Score score = withKeys(
      "tempo 120\n"
      "phrase p\n"
      "  vel 0.8\n"
      "  steps 0.5 C4 - . E4+G4:0.5\n"
      "  steps 1 -   # holds the chord on into the next line\n"
      "  steps 0.5 F#4\n"
      "end\n"
      "play keys p at 2\n");
  ASSERT_EQ(score.notes.size(), 4u);
  struct Expected {
    double start, length, frequency, velocity;
  };
  // The phrase starts at beat 2, which is 1.0 s. C4 lasts its own step and the hold, 1 beat or 0.5
  // s. After the rest the chord falls on beat 3.5, 1.75 s, and its 0.5 beat plus the 1 beat hold
  // make 0.75 s. F#4 then comes on beat 5, 2.5 s. The :0.5 suffix applies to both chord notes and
  // to nothing after them, so F#4 is back at 0.8.
  const Expected expected[] = {{1.0, 0.5, synth::noteFrequency(60), 0.8},
                               {1.75, 0.75, synth::noteFrequency(64), 0.5},
                               {1.75, 0.75, synth::noteFrequency(67), 0.5},
                               {2.5, 0.25, synth::noteFrequency(66), 0.8}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Note& note = score.notes[i];
    EXPECT_DOUBLE_EQ(note.start, expected[i].start) << i;
    EXPECT_DOUBLE_EQ(note.length, expected[i].length) << i;
    EXPECT_NEAR(note.frequency, expected[i].frequency, 1e-9) << i;
    EXPECT_DOUBLE_EQ(note.velocity, expected[i].velocity) << i;
  }
}

TEST(Phrases, RepeatsFollowEachOtherIncludingTrailingRests) {
  Score score = withKeys(
      "phrase p\n"
      "  steps 1 A4 . .\n"
      "end\n"
      "play keys p at 1 repeat 3 transpose 12 vel 0.5\n");
  ASSERT_EQ(score.notes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // With no tempo line a beat lasts one second here. The phrase is 3 beats long with its two
    // rests, so the starts are 1, 4 and 7 s; dropping the rests would give 1, 2 and 3. Transposing
    // A4 by 12 semitones doubles 440 Hz.
    EXPECT_DOUBLE_EQ(score.notes[i].start, 1.0 + 3.0 * i);
    EXPECT_DOUBLE_EQ(score.notes[i].frequency, 880.0);
    EXPECT_DOUBLE_EQ(score.notes[i].velocity, 0.5);
  }
}

TEST(Instruments, SettingsAreRead) {
  Score score = parseScore(
      "instrument pad\n"
      "  wave saw 0.5 detune -7\n"
      "  wave sine octave -1\n"
      "  wave sine 0.2 ratio 2.76\n"
      "  envelope 1 0.5 0.7 2\n"
      "  filter bandpass 900 q 2 env 300 decay 0.4 track 1\n"
      "  gain 0.3\n"
      "  pan -0.5\n"
      "end\n"
      "phrase p\n  steps 1 C4\nend\n"
      "play pad p at 0\n");
  const synth::Instrument& pad = score.instruments.at(0);
  ASSERT_EQ(pad.oscillators.size(), 3u);
  EXPECT_EQ(pad.oscillators[0].wave, synth::Wave::Saw);
  EXPECT_DOUBLE_EQ(pad.oscillators[0].level, 0.5);
  EXPECT_DOUBLE_EQ(pad.oscillators[0].detune, -7);
  // A wave line without a level plays at 1, and octave -1 is stored as a ratio of 0.5.
  EXPECT_DOUBLE_EQ(pad.oscillators[1].level, 1.0);
  EXPECT_DOUBLE_EQ(pad.oscillators[1].ratio, 0.5);
  EXPECT_DOUBLE_EQ(pad.oscillators[2].ratio, 2.76);
  EXPECT_DOUBLE_EQ(pad.envelope.sustain, 0.7);
  EXPECT_DOUBLE_EQ(pad.envelope.release, 2);
  EXPECT_EQ(pad.filter.mode, synth::FilterMode::BandPass);
  EXPECT_DOUBLE_EQ(pad.filter.envAmount, 300);
  EXPECT_DOUBLE_EQ(pad.filter.keyTrack, 1);
  EXPECT_DOUBLE_EQ(pad.pan, -0.5);
}

TEST(Scatter, StaysInsideItsRangesAndFollowsTheSeed) {
  auto cloud = [](int seed) {
    return withKeys("tempo 120\nseed " + std::to_string(seed) +
                    "\nscatter keys count 200 from 1 to 3 pitch 2000 8000 length 0.1 0.2 "
                    "vel 0.25 0.5 spread 0.6\n");
  };
  Score first = cloud(5);
  ASSERT_EQ(first.notes.size(), 200u);
  // Start and length are given in beats, so at 120 bpm beats 1 to 3 become 0.5 to 1.5 s and
  // lengths of 0.1 to 0.2 become 0.05 to 0.1 s. Pitch is already in hertz and stays as written.
  for (const Note& note : first.notes) {
    EXPECT_GE(note.start, 0.5);
    EXPECT_LE(note.start, 1.5);
    EXPECT_GE(note.frequency, 2000);
    EXPECT_LE(note.frequency, 8000);
    EXPECT_GE(note.length, 0.05);
    EXPECT_LE(note.length, 0.1);
    EXPECT_GE(note.velocity, 0.25);
    EXPECT_LE(note.velocity, 0.5);
    EXPECT_LE(std::abs(note.pan), 0.6);
  }
  // Evenly in octaves: about half of the notes lie below the middle octave point.
  int low = 0;
  for (const Note& note : first.notes) low += note.frequency < 4000;
  // 4000 Hz is one octave from either end, so about 100 of the 200 notes are expected below it. A
  // spread even in hertz would put only about 67 there, under the lower limit.
  EXPECT_GT(low, 70);
  EXPECT_LT(low, 130);

  // The same seed must give the same cloud, and another seed must not share even one start time at
  // the same index.
  Score again = cloud(5), other = cloud(6);
  int same = 0;
  for (std::size_t i = 0; i < first.notes.size(); ++i) {
    EXPECT_DOUBLE_EQ(again.notes[i].start, first.notes[i].start);
    EXPECT_DOUBLE_EQ(again.notes[i].frequency, first.notes[i].frequency);
    same += other.notes[i].start == first.notes[i].start;
  }
  EXPECT_EQ(same, 0);
}

TEST(Comments, StartOnlyAtAWordBeginningWithAHash) {
  // Exactly one note at F#4 shows both halves of the rule: the hash inside the word is kept, and
  // G4 after the lone hash is dropped.
  Score score = withKeys(
      "# a whole line\n"
      "phrase p   # after the name\n"
      "  steps 1 F#4 # G4\n"
      "end\n"
      "play keys p at 0\n");
  ASSERT_EQ(score.notes.size(), 1u);
  EXPECT_NEAR(score.notes[0].frequency, synth::noteFrequency(66), 1e-9);
}

TEST(Mistakes, AreReportedWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string says;
  };
  const std::string play = "phrase p\n  steps 1 C4\nend\nplay keys p at 0\n";  // lines 4-7
  const Case cases[] = {
      {"bogus 1\n", 1, "unknown keyword"},
      {"instrument keys\n  wave sine\n", 1, "no 'end'"},
      {"instrument keys\n  wave sine\n  wobble 3\nend\n", 3, "unknown instrument setting"},
      {"instrument keys\n  envelope 0 0 0 0\nend\n", 1, "has no wave"},
      {"instrument keys\n  wave sine\n  envelope 0.1 0.1 1.5 0.1\nend\n", 3, "sustain"},
      {"instrument keys\n  wave sine\n  envelope 0.1 0.1\nend\n", 3, "takes 4 values"},
      {"instrument keys\n  wave hum\nend\n", 2, "unknown wave"},
      {"instrument keys\n  wave sine\n  filter lowpass 800 q\nend\n", 3, "needs more values"},
      {"instrument keys\n  wave sine\n  filter lowpass 8k0\nend\n", 3, "not a number"},
      {"instrument keys\n  wave sine\n  filter lowpass 800 res 2\nend\n", 3, "unknown option"},
      {std::string(kOneInstrument) + "phrase keys\nend\n", 4, "already taken"},
      {std::string(kOneInstrument) + "phrase p\n  steps 1 - C4\nend\n", 5, "holds nothing"},
      {std::string(kOneInstrument) + "phrase p\n  steps 1 C4 H4\nend\n", 5, "'H4' is not a note"},
      {std::string(kOneInstrument) + "phrase p\n  steps 0 C4\nend\n", 5, "longer than 0"},
      {std::string(kOneInstrument) + play + "tempo 90\n", 8, "tempo comes before"},
      {std::string(kOneInstrument) + "phrase p\n  steps 1 C4\nend\nplay organ p at 0\n", 7,
       "no instrument named 'organ'"},
      {std::string(kOneInstrument) + "play keys q at 0\n", 4, "no phrase named 'q'"},
      {std::string(kOneInstrument) + "phrase p\n  steps 1 C4\nend\nplay keys p\n", 7, "needs 'at"},
      {std::string(kOneInstrument) + "scatter keys count 3 from 0 to 1 length 0.1 0.2\n", 4,
       "needs 'pitch'"},
      {std::string(kOneInstrument) + "scatter keys count 3 from 1 to 0 pitch 100 200 length 1 1\n",
       4, "end beat"},
      {std::string(kOneInstrument), 3, "plays no note"},
  };
  for (const Case& c : cases) {
    try {
      parseScore(c.text);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const ScoreError& error) {
      // The wording is matched by a fragment only, so messages may be rephrased around it, but the
      // line number must be exact.
      EXPECT_EQ(error.line(), c.line) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
