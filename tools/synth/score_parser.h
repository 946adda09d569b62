// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a sound description (the text format told in assets/sounds/README.md)
// into a Score. Any mistake in the text stops the reading with the line number.
#include <stdexcept>
#include <string>
#include <string_view>

#include "synth/score.h"

namespace synth {

class ScoreError : public std::runtime_error {
 public:
  ScoreError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

Score parseScore(std::string_view text);

// "A4" -> 69, "C#3" -> 49, "Bb-1" -> 10; -1 when the text is not a note name.
int noteNumber(std::string_view name);
double noteFrequency(double noteNumber);

}  // namespace synth
