// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

#include "engine/engine.h"

namespace engine {

namespace {

// Keys with a word for a name; letters, digits, punctuation and F keys are
// checked by their form.
constexpr std::string_view kNamedKeys[] = {
    "enter",       "escape",     "back",         "backspace", "tab",         "space",
    "delete",      "insert",     "home",         "end",       "pageup",      "pagedown",
    "up",          "down",       "left",         "right",     "pause",       "capslock",
    "printscreen", "scrolllock", "numlockclear", "menu",      "application", "leftshift",
    "rightshift",  "leftctrl",   "rightctrl",    "leftalt",   "rightalt",    "leftgui",
    "rightgui",    "keypad+",    "keypad-",      "keypad*",   "keypad/",     "keypad.",
    kWheelUpKey,   kWheelDownKey};

// A key that types one character: a letter, a digit or a punctuation mark.
bool isCharacterKey(std::string_view name) {
  if (name.size() != 1) return false;
  const auto c = static_cast<unsigned char>(name[0]);
  return std::islower(c) || std::isdigit(c) || (std::ispunct(c) && c != '_' && c != '~');
}

// "f1" to "f24", and the keypad's digits "keypad0" to "keypad9".
bool isNumberedKey(std::string_view name, std::string_view prefix, int first, int last) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.front() == '0' && digits.size() > 1) return false;
  int number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() && number >= first &&
         number <= last;
}

}  // namespace

bool isKeyName(std::string_view name) {
  return isCharacterKey(name) || isNumberedKey(name, "f", 1, 24) ||
         isNumberedKey(name, "keypad", 0, 9) ||
         std::find(std::begin(kNamedKeys), std::end(kNamedKeys), name) != std::end(kNamedKeys);
}

}  // namespace engine
