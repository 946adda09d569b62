// SPDX-License-Identifier: GPL-3.0-or-later
// The automation driver's command lines, one per input line, against a small
// scene: a button that adds a text when tapped, a stage-wide touch that moves
// it, and a key that clears the scene. Commands that write files (dump PATH,
// shot PATH) are left out: their paths would land anywhere on the machine.
// An error that escapes a handler is a fault, except the one "raise" sends on
// purpose; it is dealt with here instead of ending the run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/display.h"
#include "engine/engine.h"
#include "engine/headless/driver.h"

namespace {

std::string_view trimmed(std::string_view text) {
  const char* space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The command word and the rest, split as the driver splits them.
std::pair<std::string_view, std::string_view> commandOf(std::string_view line) {
  line = trimmed(line);
  const size_t split = line.find_first_of(" \t");
  if (split == std::string_view::npos) return {line, {}};
  return {line.substr(0, split), trimmed(line.substr(split))};
}

bool writesAFile(std::string_view line) {
  const auto [command, rest] = commandOf(line);
  return (command == "dump" || command == "shot") && !rest.empty();
}

void buildScene(engine::Engine& engine) {
  auto& stage = engine.stage();
  auto button = engine::newRect(&stage, 100, 100, 200, 80);
  button->name = "button";
  button->addTapListener([&stage](engine::TapEvent& tap) {
    engine::newText(&stage, "tapped", tap.x, tap.y, "Neucha", 20);
    return true;
  });
  stage.addTouchListener([button](engine::TouchEvent& touch) {
    button->x = touch.x;
    button->y = touch.y;
    return false;
  });
  engine.addKeyListener([&stage](const engine::KeyEvent&) {
    while (stage.numChildren() > 1) stage.child(stage.numChildren() - 1)->removeSelf();
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Engine engine(engine::Engine::ClockMode::Manual);
  buildScene(engine);
  int escaped = 0;
  engine.setUnhandledErrorListener([&escaped](const engine::UnhandledError&) {
    ++escaped;
    return true;
  });
  engine::Driver driver(engine, "");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos < input.size() && !driver.finished()) {
    size_t end = input.find('\n', pos);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(pos, end - pos);
    pos = end + 1;
    if (trimmed(line).empty() || writesAFile(line)) continue;
    const auto answer = driver.execute(line);
    driver.runFrameAfterAnswer();
    if (escaped > 0 && commandOf(line).first != "raise") __builtin_trap();
    escaped = 0;
    // Every command answers with one JSON object that can be written out.
    if (!answer.is_object()) __builtin_trap();
    answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
