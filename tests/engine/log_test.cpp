// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/log.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Each case sets BRIND_LOG and puts back what was there.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("BRIND_LOG")) saved_ = value;
  }
  void TearDown() override {
    if (saved_)
      setenv("BRIND_LOG", saved_->c_str(), 1);
    else
      unsetenv("BRIND_LOG");
  }
  static void choose(const char* value) {
    if (value)
      setenv("BRIND_LOG", value, 1);
    else
      unsetenv("BRIND_LOG");
  }
  // What one message of each level writes under the current BRIND_LOG.
  static std::string writeEachLevel() {
    ::testing::internal::CaptureStderr();
    engine::log::error("e %d", 1);
    engine::log::warning("w %s", "2");
    engine::log::info("i %.1f", 3.0);
    engine::log::debug("d");
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LogTest, TheVariableChoosesTheLeastLevelWritten) {
  struct Case {
    const char* value;  // nullptr: unset
    std::string written;
  };
  const Case cases[] = {
      {nullptr, "e 1\nw 2\ni 3.0\n"},
      {"", "e 1\nw 2\ni 3.0\n"},
      {"loud", "e 1\nw 2\ni 3.0\n"},  // unknown: as if unset
      {"INFO", "e 1\nw 2\ni 3.0\n"},  // names are lower case
      {"off", ""},
      {"error", "e 1\n"},
      {"warning", "e 1\nw 2\n"},
      {"info", "e 1\nw 2\ni 3.0\n"},
      {"debug", "e 1\nw 2\ni 3.0\nd\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    choose(c.value);
    EXPECT_EQ(writeEachLevel(), c.written);
  }
}

TEST_F(LogTest, ALongMessageIsWrittenWholeOnOneLine) {
  choose(nullptr);
  const std::string text(5000, 'x');
  ::testing::internal::CaptureStderr();
  engine::log::error("cannot open %s: %s", text.c_str(), "gone");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot open " + text + ": gone\n");
}

}  // namespace
