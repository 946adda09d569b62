// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/headless/driver.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "engine/key_names.h"
#include "engine/parse_number.h"
#include "engine/system_text.h"

namespace engine {

namespace {

// The largest frame a resize may ask for, as for --window.
constexpr double kLargestFrame = 16384;

// A single command may not run the clock for more than an hour of game time.
constexpr double kMaxAdvanceMs = 3600.0 * 1000.0;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string_view trim(std::string_view text) {
  const char* space = " \t\r\n";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = text.find_first_not_of(" \t", i);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    i = end;
  }
  return out;
}

double number(std::string_view command, std::string_view text) {
  const std::optional<double> value = parseDecimal(text);
  if (!value || !std::isfinite(*value)) {
    throw CommandError(std::string(command) + ": not a number: " + std::string(text));
  }
  return *value;
}

int integer(std::string_view command, std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw CommandError(std::string(command) + ": not a whole number: " + std::string(text));
  }
  return value;
}

std::vector<std::string_view> arguments(std::string_view command, std::string_view rest,
                                        size_t least, size_t most, const char* usage) {
  auto args = words(rest);
  if (args.size() < least || args.size() > most) {
    throw CommandError(std::string(command) + ": usage: " + usage);
  }
  return args;
}

// "ctrl+q", "shift+tab", "pageup": modifiers first, then the key's name.
KeyEvent keyNamed(std::string_view text) {
  KeyEvent key;
  for (;;) {
    auto plus = text.find('+');
    if (plus == std::string_view::npos || plus + 1 == text.size()) break;
    std::string_view modifier = text.substr(0, plus);
    if (modifier == "ctrl") {
      key.ctrl = true;
    } else if (modifier == "shift") {
      key.shift = true;
    } else if (modifier == "alt") {
      key.alt = true;
    } else {
      throw CommandError("key: unknown modifier: " + std::string(modifier));
    }
    text.remove_prefix(plus + 1);
  }
  // A name no keyboard produces would reach no handler: say so rather than
  // answer ok for a press that cannot happen.
  if (!isKeyName(text)) {
    throw CommandError("key: unknown key name: " + std::string(text) +
                       " (lower case: enter, escape, tab, space, up, pageup, f1, a, wheeldown...)");
  }
  key.name = std::string(text);
  return key;
}

std::optional<TouchEvent::Phase> phaseNamed(std::string_view name) {
  if (name == "began") return TouchEvent::Phase::Began;
  if (name == "moved") return TouchEvent::Phase::Moved;
  if (name == "ended") return TouchEvent::Phase::Ended;
  if (name == "cancelled") return TouchEvent::Phase::Cancelled;
  return std::nullopt;
}

// Typed text as given, or a JSON string when it starts with a quote (for
// leading spaces and escapes).
std::string typedText(std::string_view rest) {
  std::string_view text = rest;
  if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '"') {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_string()) throw CommandError("text: not a JSON string: " + std::string(text));
    return parsed.get<std::string>();
  }
  return std::string(text);
}

std::string relativeTo(const std::string& resourceDir, const std::string& file) {
  if (resourceDir.empty() || file.size() <= resourceDir.size()) return file;
  std::string prefix = resourceDir.back() == '/' ? resourceDir : resourceDir + "/";
  if (file.compare(0, prefix.size(), prefix) == 0) return file.substr(prefix.size());
  return file;
}

std::string serialise(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out << content << '\n';
  if (!out.flush()) throw CommandError("cannot write " + path);
}

}  // namespace

nlohmann::json dumpNode(const DisplayObject& object, const std::string& resourceDir) {
  nlohmann::json node;
  node["kind"] = kindName(object.kind());
  if (!object.name.empty()) node["name"] = object.name;
  switch (object.kind()) {
    case Kind::Image:
    case Kind::ImageRect:
      node["file"] = relativeTo(resourceDir, static_cast<const Image&>(object).file());
      break;
    case Kind::Sprite: {
      const auto& sprite = static_cast<const Sprite&>(object);
      node["file"] = relativeTo(resourceDir, sprite.sheet().file);
      node["frame"] = sprite.sheetFrame();
      break;
    }
    case Kind::Text:
      node["text"] = static_cast<const Text&>(object).text();
      break;
    default:
      break;
  }
  node["x"] = object.x;
  node["y"] = object.y;
  Bounds bounds = object.contentBounds();
  node["bounds"] = {bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax};
  node["alpha"] = object.alpha;
  node["visible"] = object.isVisible;
  node["blend"] = blendName(object.blendMode);
  if (!object.fields.empty()) node["fields"] = object.fields;
  if (object.kind() == Kind::Group || object.kind() == Kind::Container) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : static_cast<const Group&>(object).children()) {
      children.push_back(dumpNode(*child, resourceDir));
    }
    node["children"] = std::move(children);
  }
  return node;
}

Driver::Driver(Engine& engine, std::string resourceDir, std::function<nlohmann::json()> appState)
    : engine_(engine), resourceDir_(std::move(resourceDir)), appState_(std::move(appState)) {}

nlohmann::json Driver::dump() const {
  nlohmann::json app = appState_ ? appState_() : nlohmann::json::object();
  return {{"time", engine_.now()},
          {"app", std::move(app)},
          {"root", dumpNode(engine_.stage(), resourceDir_)}};
}

nlohmann::json Driver::handled() const {
  return {{"ok", true}, {"time", engine_.now()}};
}

nlohmann::json Driver::execute(std::string_view line) {
  line = trim(line);
  size_t split = line.find_first_of(" \t");
  std::string_view command = line.substr(0, split);
  std::string_view rest = split == std::string_view::npos ? std::string_view{} : line.substr(split);
  nlohmann::json answer;
  try {
    answer = runCommand(command, rest);
  } catch (const std::exception& error) {
    return {{"error", error.what()}};
  }
  if (engine_.quitRequested()) {
    finished_ = true;
    answer["quit"] = true;
  }
  return answer;
}

nlohmann::json Driver::runCommand(std::string_view command, std::string_view rest) {
  if (command == "advance") {
    auto args = arguments(command, rest, 1, 1, "advance MS");
    double ms = number(command, args[0]);
    if (ms < 0 || ms > kMaxAdvanceMs) {
      throw CommandError("advance: MS must lie between 0 and " +
                         std::to_string(static_cast<long>(kMaxAdvanceMs)));
    }
    engine_.advance(ms);
    return {{"time", engine_.now()}};
  }
  if (command == "tap") {
    auto args = arguments(command, rest, 2, 2, "tap X Y");
    engine_.injectTap(number(command, args[0]), number(command, args[1]));
    engine_.runFrame();
    return handled();
  }
  if (command == "touch") {
    auto args = arguments(command, rest, 3, 4, "touch began|moved|ended|cancelled X Y [ID]");
    auto phase = phaseNamed(args[0]);
    if (!phase) throw CommandError("touch: unknown phase: " + std::string(args[0]));
    int id = args.size() == 4 ? integer(command, args[3]) : 0;
    engine_.injectTouch(*phase, number(command, args[1]), number(command, args[2]), id);
    engine_.runFrame();
    return handled();
  }
  if (command == "text") {
    std::string text = typedText(rest);
    if (text.empty()) throw CommandError("text: usage: text STRING");
    engine_.injectText(text);
    engine_.runFrame();
    return handled();
  }
  if (command == "key") {
    auto args = arguments(command, rest, 1, 1, "key [ctrl+][shift+][alt+]NAME");
    KeyEvent key = keyNamed(args[0]);
    engine_.injectKey(key);
    key.down = false;
    engine_.injectKey(key);
    engine_.runFrame();
    return handled();
  }
  if (command == "hover") {
    auto args = arguments(command, rest, 2, 2, "hover X Y");
    engine_.injectPointerMove(number(command, args[0]), number(command, args[1]));
    engine_.runFrame();
    return handled();
  }
  if (command == "suspend" || command == "resume") {
    arguments(command, rest, 0, 0, command == "suspend" ? "suspend" : "resume");
    if (command == "suspend") {
      engine_.suspend();
    } else {
      engine_.resume();
    }
    engine_.runFrame();
    return handled();
  }
  if (command == "resize") {
    auto args = arguments(command, rest, 2, 2, "resize W H");
    const double w = number(command, args[0]), h = number(command, args[1]);
    if (w < 1 || h < 1 || w > kLargestFrame || h > kLargestFrame) {
      throw CommandError("resize: W and H must lie in 1.." + std::to_string(kLargestFrame));
    }
    if (resize_) {
      resize_(static_cast<int>(w), static_cast<int>(h));
    } else {
      engine_.resizeWindow(static_cast<int>(w), static_cast<int>(h));
    }
    engine_.runFrame();
    return handled();
  }
  if (command == "dump") {
    std::string path(trim(rest));
    if (path.empty()) return dump();
    writeFile(path, serialise(dump()));
    return {{"ok", true}, {"path", path}, {"time", engine_.now()}};
  }
  if (command == "shot") {
    std::string path(trim(rest));
    if (path.empty()) throw CommandError("shot: usage: shot PATH");
    if (!engine_.renderer) throw CommandError("shot: nothing draws frames in this run");
    engine_.renderer->render(engine_.stage());
    if (!engine_.renderer->saveCapture(path)) throw CommandError("shot: cannot write " + path);
    return {{"ok", true}, {"path", path}, {"time", engine_.now()}};
  }
  if (command == "raise") {
    // For tests of error reporting: an error escapes a handler inside the next
    // frame and takes the way of every unhandled error. The frame runs once
    // the answer is out, so a fatal error ends the program after answering.
    std::string message(trim(rest));
    if (message.empty()) throw CommandError("raise: usage: raise MESSAGE");
    engine_.post([message] { throw std::runtime_error(message); });
    frameAfterAnswer_ = true;
    return handled();
  }
  if (command == "quit") {
    auto args = arguments(command, rest, 0, 1, "quit [CODE]");
    if (!engine_.quitRequested()) engine_.quit(args.empty() ? 0 : integer(command, args[0]));
    finished_ = true;
    return handled();
  }
  if (command.empty()) throw CommandError("empty command");
  throw CommandError("unknown command: " + std::string(command));
}

void Driver::runFrameAfterAnswer() {
  if (!frameAfterAnswer_) return;
  frameAfterAnswer_ = false;
  engine_.runFrame();
}

int Driver::run(std::istream& in, std::ostream& out, const std::function<bool()>& interrupted) {
  std::string line;
  auto goOn = [&] {
    return !finished_ && !engine_.quitRequested() && !(interrupted && interrupted());
  };
  while (goOn() && std::getline(in, line) && goOn()) {
    if (trim(line).empty()) continue;
    out << serialise(execute(line)) << '\n' << std::flush;
    runFrameAfterAnswer();
  }
  return engine_.exitCode();
}

}  // namespace engine
