// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/key_bindings.h"
#include "engine/key_names.h"

namespace {

// A binding to a name no keyboard produces is a key the player can never press
// (and the driver would refuse it).
TEST(KeyNamesTest, EveryBoundKeyIsOneAKeyboardHas) {
  for (const auto& binding : app::keyBindings()) {
    for (const auto& chord : binding.keys) {
      EXPECT_TRUE(engine::isKeyName(chord.name)) << binding.en << ": " << chord.name;
    }
  }
}

TEST(KeyNamesTest, NamesAreTheBackendsLowerCaseOnes) {
  const struct {
    const char* name;
    bool known;
  } cases[] = {{"a", true},         {"z", true},         {"7", true},       {"+", true},
               {"f1", true},        {"f24", true},       {"keypad0", true}, {"pageup", true},
               {"wheeldown", true}, {"leftshift", true}, {"A", false},      {"Escape", false},
               {"f0", false},       {"f25", false},      {"f01", false},    {"keypad10", false},
               {"page up", false},  {"", false},         {"enterr", false}, {"ab", false}};
  for (const auto& c : cases) EXPECT_EQ(engine::isKeyName(c.name), c.known) << c.name;
}

}  // namespace
