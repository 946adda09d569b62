// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/score_parser.h"

#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace synth {

ScoreError::ScoreError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

// Adds the letter's semitone, the accidental and twelve per octave, with octave -1 starting at 0:
// for "A4" that is (4 + 1) * 12 + 9 = 69. An accidental may cross the octave's edge, so "B#4"
// gives 72, the same as "C5".
int noteNumber(std::string_view name) {
  static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int semitone = kSemitoneOfLetter[name[0] - 'A'];
  std::size_t pos = 1;
  if (name[pos] == '#') {
    ++semitone;
    ++pos;
  } else if (name[pos] == 'b') {
    --semitone;
    ++pos;
  }
  int octave = 0;
  const char* first = name.data() + pos;
  const char* last = name.data() + name.size();
  auto [end, ec] = std::from_chars(first, last, octave);
  if (ec != std::errc() || end != last || pos == name.size() || octave < -1 || octave > 9) {
    return -1;
  }
  return (octave + 1) * 12 + semitone;
}

// Equal temperament around A4, note 69, at 440 Hz: twelve notes up double the frequency, so 81
// gives 880. Fractions work too, which lets play transpose by less than a semitone.
double noteFrequency(double noteNumber) {
  return 440.0 * std::pow(2.0, (noteNumber - 69.0) / 12.0);
}

namespace {

// splitLines stores no line without words, so the rest of the code reads words[0] without a test.
struct Line {
  int number = 0;
  std::vector<std::string> words;
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    // Counted before blank and comment lines are dropped, so that error messages give the line's
    // place in the text.
    ++number;
    std::istringstream in{std::string(raw)};
    Line line{number, {}};
    // A comment starts with a word that begins with '#'; inside a word it is a sharp.
    for (std::string word; in >> word && word[0] != '#';) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The whole word must parse, so "0.5x" is refused. from_chars ignores the locale, which keeps the
// decimal point a dot everywhere. It also accepts "inf" and "nan", which the isfinite test turns
// away.
double toNumber(const Line& line, std::size_t index) {
  if (index >= line.words.size()) {
    throw ScoreError(line.number, "'" + line.words[0] + "' needs more values");
  }
  const std::string& word = line.words[index];
  double value = 0.0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    throw ScoreError(line.number, "'" + word + "' is not a number");
  }
  return value;
}

// Named values after the fixed ones, e.g. "q 0.8 env 600"; each name takes the
// number of values given in `arity`.
class Options {
 public:
  // Walks name by name: in "q 0.8 env 600" the name q has arity 1, so i moves on by 2 and lands on
  // env. A value missing at the end of the line is reported by toNumber. A name given twice keeps
  // its last values.
  Options(const Line& line, std::size_t first, const std::map<std::string, int>& arity)
      : line_(line) {
    for (std::size_t i = first; i < line.words.size();) {
      auto found = arity.find(line.words[i]);
      if (found == arity.end()) {
        throw ScoreError(line.number, "unknown option '" + line.words[i] + "'");
      }
      std::vector<double> values;
      for (int k = 1; k <= found->second; ++k) values.push_back(toNumber(line, i + k));
      values_[found->first] = values;
      i += 1 + found->second;
    }
  }
  double get(const std::string& name, double fallback, std::size_t index = 0) const {
    auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second[index];
  }
  bool has(const std::string& name) const { return values_.count(name) != 0; }

 private:
  const Line& line_;
  std::map<std::string, std::vector<double>> values_;
};

// Both bounds are allowed values. Several callers store a value first and test it afterwards; that
// works because the exception abandons the Reader with its half-built Score.
void requireRange(const Line& line, double value, double low, double high, const char* what) {
  if (value < low || value > high) {
    std::ostringstream message;
    message << what << " must lie between " << low << " and " << high;
    throw ScoreError(line.number, message.str());
  }
}

void requireCount(const Line& line, std::size_t count) {
  if (line.words.size() != count) {
    throw ScoreError(line.number,
                     "'" + line.words[0] + "' takes " + std::to_string(count - 1) + " values");
  }
}

// Times stay in beats until play converts them, so a phrase may be written before the tempo line
// and still follow it.
struct PhraseNote {
  double start = 0.0;   // beats from the phrase's start
  double length = 0.0;  // beats
  int note = 60;
  double velocity = 1.0;
};

struct Phrase {
  std::vector<PhraseNote> notes;
  double length = 0.0;  // beats
};

Wave waveNamed(const Line& line, const std::string& name) {
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                     {"triangle", Wave::Triangle},
                                                     {"saw", Wave::Saw},
                                                     {"square", Wave::Square},
                                                     {"noise", Wave::Noise}};
  auto found = kWaves.find(name);
  if (found == kWaves.end()) throw ScoreError(line.number, "unknown wave '" + name + "'");
  return found->second;
}

FilterMode filterNamed(const Line& line, const std::string& name) {
  static const std::map<std::string, FilterMode> kModes = {{"lowpass", FilterMode::LowPass},
                                                           {"highpass", FilterMode::HighPass},
                                                           {"bandpass", FilterMode::BandPass}};
  auto found = kModes.find(name);
  if (found == kModes.end()) throw ScoreError(line.number, "unknown filter '" + name + "'");
  return found->second;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(splitLines(text)) {}

  // next_ moves past the line before topLevel runs, so a block read there begins after its opening
  // line. The score is moved out at the end, so a Reader serves for one reading.
  Score read() {
    while (next_ < lines_.size()) topLevel(lines_[next_++]);
    if (score_.notes.empty()) throw ScoreError(lastLineNumber(), "the description plays no note");
    return std::move(score_);
  }

 private:
  int lastLineNumber() const { return lines_.empty() ? 1 : lines_.back().number; }
  // At tempo 120, 3 beats are 3 * 60 / 120 = 1.5 seconds. The seconds are stored and not worked
  // out again, so a later tempo would not reach them.
  double beats(double value) const { return value * 60.0 / score_.tempo; }

  void topLevel(const Line& line) {
    const std::string& key = line.words[0];
    if (key == "tempo") {
      if (timed_) throw ScoreError(line.number, "the tempo comes before any timing");
      requireCount(line, 2);
      score_.tempo = toNumber(line, 1);
      requireRange(line, score_.tempo, 10, 400, "the tempo");
    } else if (key == "seed") {
      requireCount(line, 2);
      score_.seed = static_cast<std::uint32_t>(toNumber(line, 1));
    } else if (key == "tail") {
      requireCount(line, 2);
      score_.tail = toNumber(line, 1);
      requireRange(line, score_.tail, 0, 30, "the tail");
    } else if (key == "fade") {
      Options options(line, 1, {{"in", 1}, {"out", 1}});
      score_.fadeIn = options.get("in", score_.fadeIn);
      score_.fadeOut = options.get("out", score_.fadeOut);
      requireRange(line, score_.fadeIn, 0, 30, "a fade");
      requireRange(line, score_.fadeOut, 0, 30, "a fade");
    } else if (key == "reverb") {
      Options options(line, 1, {{"size", 1}, {"damping", 1}, {"width", 1}});
      score_.reverb = {options.get("size", score_.reverb.size),
                       options.get("damping", score_.reverb.damping),
                       options.get("width", score_.reverb.width)};
      requireRange(line, score_.reverb.size, 0, 1, "the reverb size");
      requireRange(line, score_.reverb.damping, 0, 1, "the reverb damping");
      requireRange(line, score_.reverb.width, 0, 1, "the reverb width");
    } else if (key == "echo") {
      Options options(line, 1, {{"time", 1}, {"feedback", 1}, {"tone", 1}});
      timed_ = true;
      // The option is in beats but the score holds seconds, so the present value is turned into
      // beats for the fallback and comes back unchanged: at tempo 120, 0.375 seconds become 0.75
      // beats and then 0.375 seconds again.
      score_.echo.time = beats(options.get("time", score_.echo.time * score_.tempo / 60.0));
      score_.echo.feedback = options.get("feedback", score_.echo.feedback);
      score_.echo.tone = options.get("tone", score_.echo.tone);
      requireRange(line, score_.echo.time, 0.01, 4, "the echo time in seconds");
      requireRange(line, score_.echo.feedback, 0, 0.9, "the echo feedback");
      requireRange(line, score_.echo.tone, 100, 20000, "the echo tone");
    } else if (key == "instrument") {
      instrument(line);
    } else if (key == "phrase") {
      phrase(line);
    } else if (key == "play") {
      timed_ = true;
      play(line);
    } else if (key == "scatter") {
      timed_ = true;
      scatter(line);
    } else {
      throw ScoreError(line.number, "unknown keyword '" + key + "'");
    }
  }

  // The lines of a block up to its "end".
  std::vector<const Line*> block(const Line& opening) {
    // Blocks don't nest: the first line starting with "end" closes this one and is consumed with
    // it. The pointers lead into lines_, which isn't changed after construction, so they stay
    // valid while the caller works through them.
    std::vector<const Line*> body;
    while (next_ < lines_.size()) {
      const Line& line = lines_[next_++];
      if (line.words[0] == "end") return body;
      body.push_back(&line);
    }
    throw ScoreError(opening.number, "'" + opening.words[0] + "' has no 'end'");
  }

  // Instruments and phrases share one set of names. The caller enters the name once its block has
  // been read without an error.
  const std::string& newName(const Line& line) {
    requireCount(line, 2);
    const std::string& name = line.words[1];
    if (instrumentIndex_.count(name) || phrases_.count(name)) {
      throw ScoreError(line.number, "the name '" + name + "' is already taken");
    }
    return name;
  }

  void instrument(const Line& opening) {
    Instrument made;
    made.name = newName(opening);
    for (const Line* line : block(opening)) instrumentLine(*line, made);
    if (made.oscillators.empty()) {
      throw ScoreError(opening.number, "instrument '" + made.name + "' has no wave");
    }
    // The size before the push is the index the new instrument will get. Notes refer to it by that
    // number, so the list must keep its order.
    instrumentIndex_[made.name] = static_cast<int>(score_.instruments.size());
    score_.instruments.push_back(std::move(made));
  }

  void instrumentLine(const Line& line, Instrument& made) {
    const std::string& key = line.words[0];
    if (key == "wave") {
      if (line.words.size() < 2) throw ScoreError(line.number, "'wave' needs a shape");
      Oscillator osc;
      osc.wave = waveNamed(line, line.words[1]);
      std::size_t first = 2;
      // The level is optional, so the first character decides: a letter means an option name
      // follows and the level stays 1. The cast is needed because isalpha is undefined for
      // negative char values.
      if (line.words.size() > 2 && !std::isalpha(static_cast<unsigned char>(line.words[2][0]))) {
        osc.level = toNumber(line, 2);
        first = 3;
      }
      Options options(line, first, {{"ratio", 1}, {"detune", 1}, {"octave", 1}});
      // The octave multiplies the ratio by a power of two: "ratio 3 octave -1" gives 3 * 0.5 =
      // 1.5. The range test below applies to the product.
      osc.ratio = options.get("ratio", 1.0) * std::pow(2.0, options.get("octave", 0.0));
      osc.detune = options.get("detune", 0.0);
      requireRange(line, osc.level, 0, 4, "a wave level");
      requireRange(line, osc.ratio, 0.01, 64, "a wave ratio");
      made.oscillators.push_back(osc);
    } else if (key == "envelope") {
      requireCount(line, 5);
      made.envelope = {toNumber(line, 1), toNumber(line, 2), toNumber(line, 3), toNumber(line, 4)};
      requireRange(line, made.envelope.attack, 0, 30, "the attack");
      requireRange(line, made.envelope.decay, 0, 30, "the decay");
      requireRange(line, made.envelope.sustain, 0, 1, "the sustain level");
      requireRange(line, made.envelope.release, 0, 30, "the release");
    } else if (key == "filter") {
      if (line.words.size() < 3)
        throw ScoreError(line.number, "'filter' needs a kind and a cutoff");
      Options options(line, 3, {{"q", 1}, {"env", 1}, {"decay", 1}, {"track", 1}});
      // Values go in by position, in the order of Filter's fields. Unlike in fade or echo, options
      // left out return to the defaults and not to an earlier filter line's values.
      made.filter = {filterNamed(line, line.words[1]), toNumber(line, 2),
                     options.get("q", 0.707),          options.get("env", 0.0),
                     options.get("decay", 0.2),        options.get("track", 0.0)};
      requireRange(line, made.filter.cutoff, 20, 20000, "the cutoff");
      // The lower limits of q and of the decay keep both away from zero, since the voice divides
      // by them.
      requireRange(line, made.filter.q, 0.1, 20, "the filter q");
      requireRange(line, made.filter.envDecay, 0.001, 30, "the filter decay");
    } else if (key == "vibrato") {
      requireCount(line, 3);
      made.vibratoRate = toNumber(line, 1);
      made.vibratoDepth = toNumber(line, 2);
      requireRange(line, made.vibratoRate, 0, 20, "the vibrato rate");
    } else if (key == "glide") {
      requireCount(line, 3);
      made.glideSemitones = toNumber(line, 1);
      made.glideTime = toNumber(line, 2);
      // Zero is refused because a glide time of 0 marks an instrument without a glide.
      requireRange(line, made.glideTime, 0.001, 10, "the glide time");
    } else if (key == "gain" || key == "pan" || key == "reverb" || key == "echo") {
      requireCount(line, 2);
      double value = toNumber(line, 1);
      if (key == "pan") {
        requireRange(line, value, -1, 1, "the pan");
        made.pan = value;
      } else {
        requireRange(line, value, 0, 4, "a level");
        (key == "gain" ? made.gain : key == "reverb" ? made.reverbSend : made.echoSend) = value;
      }
    } else {
      throw ScoreError(line.number, "unknown instrument setting '" + key + "'");
    }
  }

  void phrase(const Line& opening) {
    const std::string name = newName(opening);
    Phrase made;
    // Velocity and the held notes carry over from one steps line to the next, so a line may open
    // with '-' to hold the chord that ended the line before.
    double velocity = 1.0;
    // Kept as indexes into made.notes, because pointers would be lost when that vector grows.
    std::vector<std::size_t> sounding;  // notes of the previous step, which '-' holds on
    for (const Line* line : block(opening)) {
      const std::string& key = line->words[0];
      if (key == "vel") {
        requireCount(*line, 2);
        velocity = toNumber(*line, 1);
        requireRange(*line, velocity, 0, 1, "a velocity");
      } else if (key == "steps") {
        double step = toNumber(*line, 1);
        if (step <= 0) throw ScoreError(line->number, "a step must be longer than 0 beats");
        for (std::size_t i = 2; i < line->words.size(); ++i) {
          // made.length is the time cursor: the token starts there, and the cursor moves on
          // whatever the token was. "steps 0.5 C4 - . E4" puts C4 at 0 with length 1 and E4 at
          // 1.5, and leaves the phrase 2 beats long.
          stepToken(*line, line->words[i], step, velocity, made, sounding);
          made.length += step;
        }
      } else {
        throw ScoreError(line->number, "unknown phrase setting '" + key + "'");
      }
    }
    phrases_[name] = std::move(made);
  }

  // One step: "." rests, "-" holds the previous step's notes, else notes joined
  // by "+", with an optional ":velocity".
  void stepToken(const Line& line, const std::string& token, double step, double velocity,
                 Phrase& made, std::vector<std::size_t>& sounding) {
    if (token == ".") {
      sounding.clear();
      return;
    }
    if (token == "-") {
      if (sounding.empty()) throw ScoreError(line.number, "'-' holds nothing");
      // sounding is left as it is, so several '-' in a row keep lengthening the same notes, by the
      // step of the line they stand on.
      for (std::size_t index : sounding) made.notes[index].length += step;
      return;
    }
    std::string notes = token;
    double tokenVelocity = velocity;
    if (auto colon = token.find(':'); colon != std::string::npos) {
      notes = token.substr(0, colon);
      // A made-up line lets toNumber parse the text after the colon and report the real line
      // number. Nothing after the colon gives an empty word, which is refused as a number.
      Line value{line.number, {line.words[0], token.substr(colon + 1)}};
      tokenVelocity = toNumber(value, 1);
      requireRange(line, tokenVelocity, 0, 1, "a velocity");
    }
    sounding.clear();
    std::size_t start = 0;
    // A '+' at either end, or two together, yields an empty piece, which noteNumber rejects.
    while (start <= notes.size()) {
      std::size_t end = notes.find('+', start);
      if (end == std::string::npos) end = notes.size();
      int number = noteNumber(std::string_view(notes).substr(start, end - start));
      if (number < 0) throw ScoreError(line.number, "'" + token + "' is not a note");
      // The index is taken before the push, while size() is still the new note's position. The
      // notes of a chord share one start because the caller moves made.length on after the whole
      // token.
      sounding.push_back(made.notes.size());
      made.notes.push_back({made.length, step, number, tokenVelocity});
      start = end + 1;
    }
  }

  int instrumentNamed(const Line& line, const std::string& name) const {
    auto found = instrumentIndex_.find(name);
    if (found == instrumentIndex_.end()) {
      throw ScoreError(line.number, "no instrument named '" + name + "'");
    }
    return found->second;
  }

  void play(const Line& line) {
    if (line.words.size() < 3)
      throw ScoreError(line.number, "'play' needs an instrument and a phrase");
    int instrument = instrumentNamed(line, line.words[1]);
    auto found = phrases_.find(line.words[2]);
    if (found == phrases_.end())
      throw ScoreError(line.number, "no phrase named '" + line.words[2] + "'");
    Options options(line, 3, {{"at", 1}, {"repeat", 1}, {"transpose", 1}, {"vel", 1}});
    if (!options.has("at")) throw ScoreError(line.number, "'play' needs 'at <beat>'");
    double at = options.get("at", 0.0);
    double repeat = options.get("repeat", 1.0);
    double velocity = options.get("vel", 1.0);
    requireRange(line, at, 0, 1e5, "the start beat");
    requireRange(line, repeat, 1, 1000, "the repeat count");
    requireRange(line, velocity, 0, 1, "a velocity");
    const Phrase& phrase = found->second;
    // Each pass is shifted by the phrase's full length, rests at the end included: with a length
    // of 4, "at 8 repeat 2" begins at beats 8 and 12. The fraction of a repeat count is dropped.
    for (int k = 0; k < static_cast<int>(repeat); ++k) {
      for (const PhraseNote& note : phrase.notes) {
        double begin = at + k * phrase.length + note.start;
        score_.notes.push_back({instrument, beats(begin), beats(note.length),
                                noteFrequency(note.note + options.get("transpose", 0.0)),
                                note.velocity * velocity, 0.0});
      }
    }
  }

  // A cloud of short notes at random times and pitches, e.g. the shards of a
  // breaking glass. Draws from the description's seed, so it is always the same.
  void scatter(const Line& line) {
    if (line.words.size() < 2) throw ScoreError(line.number, "'scatter' needs an instrument");
    int instrument = instrumentNamed(line, line.words[1]);
    Options options(line, 2,
                    {{"count", 1},
                     {"from", 1},
                     {"to", 1},
                     {"pitch", 2},
                     {"length", 2},
                     {"vel", 2},
                     {"spread", 1}});
    for (const char* needed : {"count", "from", "to", "pitch", "length"}) {
      if (!options.has(needed)) {
        throw ScoreError(line.number, std::string("'scatter' needs '") + needed + "'");
      }
    }
    double count = options.get("count", 0), from = options.get("from", 0),
           to = options.get("to", 0);
    double lowPitch = options.get("pitch", 0, 0), highPitch = options.get("pitch", 0, 1);
    double shortest = options.get("length", 0, 0), longest = options.get("length", 0, 1);
    double softest = options.get("vel", 1, 0), loudest = options.get("vel", 1, 1);
    double spread = options.get("spread", 0);
    requireRange(line, count, 1, 10000, "the count");
    requireRange(line, from, 0, 1e5, "the start beat");
    // An upper bound is tested against its lower one, so equal values pass and a swapped pair is
    // an error.
    requireRange(line, to, from, 1e5, "the end beat");
    requireRange(line, lowPitch, 20, 20000, "a pitch in Hz");
    requireRange(line, highPitch, lowPitch, 20000, "a pitch in Hz");
    requireRange(line, shortest, 0.001, 60, "a length in beats");
    requireRange(line, longest, shortest, 60, "a length in beats");
    requireRange(line, softest, 0, 1, "a velocity");
    requireRange(line, loudest, softest, 1, "a velocity");
    requireRange(line, spread, 0, 1, "the spread");

    // mt19937's numbers are the same everywhere; the standard distributions are
    // not, so the scaling to [0, 1) is done here.
    std::mt19937 random(score_.seed + 7919u * ++scatterCount_);
    auto uniform = [&random](double low, double high) {
      return low + (high - low) * (random() / 4294967296.0);
    };
    for (int i = 0; i < static_cast<int>(count); ++i) {
      Note note;
      note.instrument = instrument;
      // Five draws per note, in this order and as separate statements, keep the sequence fixed;
      // reordering them or adding one would change existing sounds. A range of zero width still
      // uses up its draw.
      note.start = beats(uniform(from, to));
      note.length = beats(uniform(shortest, longest));
      // Spreads pitches evenly by interval and not by hertz: between 200 and 800 Hz a draw of 0.5
      // gives 400, an octave from both ends. The lower limit of 20 Hz keeps the divisor above
      // zero.
      note.frequency = lowPitch * std::pow(highPitch / lowPitch, uniform(0, 1));
      note.velocity = uniform(softest, loudest);
      note.pan = uniform(-spread, spread);
      score_.notes.push_back(note);
    }
  }

  // Handlers and block hold references and pointers into this vector, so it must not change during
  // reading.
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  Score score_;
  std::map<std::string, int> instrumentIndex_;
  std::map<std::string, Phrase> phrases_;
  std::uint32_t scatterCount_ = 0;
  bool timed_ = false;  // beats have been turned into seconds at the tempo in force
};

}  // namespace

Score parseScore(std::string_view text) {
  return Reader(text).read();
}

}  // namespace synth
