// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The automation driver: a headless game on the manual clock, steered by one
// command per line and answering each with exactly one line of JSON. Tests and
// reviewers play the real game through it; docs/automation.md describes the
// commands and the dump.
//
//   advance MS            runs frames until MS more ms have passed  {"time": T}
//   tap X Y               a began and an ended at content X, Y      {"ok": true, "time": T}
//   touch PHASE X Y [ID]  one touch phase: began, moved, ended, cancelled
//   text STRING           typed into the focused field (a "quoted" JSON string keeps spaces)
//   key NAME              a key pressed and released ("enter", "backspace", "escape")
//   dump                  {"time": T, "app": {...}, "root": NODE}
//   dump PATH             the same JSON into a file      {"ok": true, "path": PATH, "time": T}
//   shot PATH             the current frame drawn and saved as PNG (".jpg": JPEG)
//                                                        {"ok": true, "path": PATH, "time": T}
//   resize W H            the frame takes W x H pixels, as a resized window
//                         (the screen is laid out again)            {"ok": true, "time": T}
//   quit [CODE]           ends the session                          {"ok": true, "time": T}
//
// Input commands run one frame after injecting, so they are handled once the
// answer arrives. A malformed or failing command answers {"error": "..."}
// and the session goes on. When the game itself quits during a command, the
// answer carries "quit": true and the session ends.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/display.h"

namespace engine {

class Engine;

// One display object and everything below it:
//   {"kind", "name", "file", "frame", "text", "x", "y", "bounds": [xMin, yMin,
//    xMax, yMax], "alpha", "visible", "blend", "fields", "children"}
// "name" only when set, "file" for pictures and sprites (relative to
// resourceDir, as the game asked for it), "frame" (the sheet's 1-based frame)
// for sprites, "text" for texts, "fields" only when not empty, "children" for
// groups and containers. Bounds are in content coordinates.
nlohmann::json dumpNode(const DisplayObject& object, const std::string& resourceDir = {});

class Driver {
 public:
  // appState: whatever the game wants to show under "app" in a dump.
  Driver(Engine& engine, std::string resourceDir, std::function<nlohmann::json()> appState = {});

  // Runs one command and gives its answer. A command whose frame must come
  // after its answer (raise) leaves it for runFrameAfterAnswer.
  nlohmann::json execute(std::string_view line);
  void runFrameAfterAnswer();
  // What `resize W H` does to the frame; without it the content area alone
  // takes the new proportions.
  void onResize(std::function<void(int width, int height)> resize) { resize_ = std::move(resize); }
  // Reads commands until "quit", the game's own quit or the end of the input,
  // writing one flushed answer line for each (blank lines are skipped).
  // Returns the engine's exit code. `interrupted`, when given, is asked
  // before each command: true ends the session there.
  int run(std::istream& in, std::ostream& out, const std::function<bool()>& interrupted = {});
  bool finished() const { return finished_; }

  // The answer of "dump".
  nlohmann::json dump() const;

 private:
  nlohmann::json runCommand(std::string_view command, std::string_view rest);
  nlohmann::json handled() const;  // {"ok": true, "time": T}

  Engine& engine_;
  std::string resourceDir_;
  std::function<nlohmann::json()> appState_;
  std::function<void(int, int)> resize_;
  bool finished_ = false;
  bool frameAfterAnswer_ = false;  // the command's frame runs once its answer is written
};

}  // namespace engine
