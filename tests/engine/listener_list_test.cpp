// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/listener_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Listeners = engine::ListenerList<bool(std::string&)>;

// Each listener writes its letter into the walk's log; `stopAt` takes the event.
struct LoggingList {
  Listeners list;
  char stopAt = 0;

  int add(char letter) {
    return list.add([this, letter](std::string& log) {
      log += letter;
      return letter == stopAt;
    });
  }
  std::string walk(Listeners::Removed removed = Listeners::Removed::Skipped) {
    std::string log;
    list.walk([&](auto& listener) { return listener(log); }, removed);
    return log;
  }
};

TEST(ListenerList, CallsInTheOrderAddedUntilOneTakesTheEvent) {
  LoggingList f;
  const int a = f.add('a');
  const int b = f.add('b');
  f.add('c');
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(f.walk(), "abc");
  f.stopAt = 'b';
  EXPECT_EQ(f.walk(), "ab");
  f.list.remove(b);
  f.list.remove(b);  // twice is harmless
  EXPECT_EQ(f.walk(), "ac");
  f.list.remove(a);
  ASSERT_NE(f.list.first(), nullptr);
  std::string log;
  (*f.list.first())(log);
  EXPECT_EQ(log, "c");
}

TEST(ListenerList, AWalkKeepsToTheListItBeganWith) {
  const struct {
    const char* what;
    Listeners::Removed removed;
    const char* firstWalk;
  } cases[] = {
      {"a listener removed meanwhile is left out", Listeners::Removed::Skipped, "a"},
      {"or still called, where the caller wants it", Listeners::Removed::StillCalled, "ab"},
  };
  for (const auto& c : cases) {
    Listeners list;
    int b = 0;
    list.add([&](std::string& log) {
      log += 'a';
      list.remove(b);
      list.add([](std::string& later) {
        later += 'n';
        return false;
      });
      return false;
    });
    b = list.add([](std::string& log) {
      log += 'b';
      return false;
    });
    std::string log;
    list.walk([&](auto& listener) { return listener(log); }, c.removed);
    EXPECT_EQ(log, c.firstWalk) << c.what;  // the one added meanwhile waits
    log.clear();
    list.walk([&](auto& listener) { return listener(log); }, c.removed);
    EXPECT_EQ(log, "an") << c.what;
  }
}

TEST(ListenerList, AListenerMayRemoveItselfAndKeepsItsStateWhileItRuns) {
  Listeners list;
  int id = 0;
  int calls = 0;
  id = list.add([&list, &id, &calls, kept = std::string("kept")](std::string& log) {
    list.remove(id);
    log += kept;  // its captures outlive the removal
    ++calls;
    return false;
  });
  std::string log;
  list.walk([&](auto& listener) { return listener(log); });
  list.walk([&](auto& listener) { return listener(log); });
  EXPECT_EQ(log, "kept");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first(), nullptr);
}

}  // namespace
