// SPDX-License-Identifier: GPL-3.0-or-later
// Which connection makes room for a new one when the caps are reached: the
// longest idle, of the same address for the per-address cap; never a busy one.
#include "server/connection_registry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using server::ConnectionRegistry;
using Ids = std::vector<ConnectionRegistry::Id>;

struct CapCase {
  const char* name;
  ConnectionRegistry::Caps caps;
  // The connections open before, in order of opening; `busy` lists the ones
  // in the middle of a request.
  std::vector<std::pair<ConnectionRegistry::Id, const char*>> open;
  Ids busy;
  const char* newcomer;
  std::optional<Ids> displaced;  // nothing: the newcomer is refused
};

TEST(ConnectionRegistryTest, TheOldestIdleConnectionMakesRoomAndBusyOnesStay) {
  const char* a = "198.51.100.1";
  const char* b = "198.51.100.2";
  const CapCase cases[] = {
      {"under both caps", {4, 2}, {{1, a}, {2, b}}, {}, a, Ids{}},
      {"address cap: its own oldest idle", {10, 2}, {{1, b}, {2, a}, {3, a}}, {}, a, Ids{2}},
      {"address cap: a busy one is skipped", {10, 2}, {{1, a}, {2, a}}, {1}, a, Ids{2}},
      {"address cap: all busy, refused", {10, 2}, {{1, a}, {2, a}}, {1, 2}, a, std::nullopt},
      {"address cap: another's idle is no help",
       {10, 2},
       {{1, b}, {2, a}, {3, a}},
       {2, 3},
       a,
       std::nullopt},
      {"total cap: the oldest idle of anyone", {3, 0}, {{1, a}, {2, b}, {3, a}}, {1}, b, Ids{2}},
      {"total cap: all busy, refused", {2, 0}, {{1, a}, {2, b}}, {1, 2}, b, std::nullopt},
      {"both caps: one victim serves both", {3, 2}, {{1, b}, {2, a}, {3, a}}, {}, a, Ids{2}},
      {"both caps: the address's busy, another's idle",
       {3, 2},
       {{1, b}, {2, a}, {3, a}},
       {2, 3},
       a,
       std::nullopt},
  };
  for (const auto& c : cases) {
    ConnectionRegistry registry(c.caps);
    for (const auto& [id, address] : c.open) ASSERT_TRUE(registry.admit(id, address)) << c.name;
    for (const auto id : c.busy) registry.markBusy(id);
    const auto displaced = registry.admit(99, c.newcomer);
    EXPECT_EQ(displaced, c.displaced) << c.name;
    const size_t expectedOpen =
        c.displaced ? c.open.size() + 1 - c.displaced->size() : c.open.size();
    EXPECT_EQ(registry.open(), expectedOpen) << c.name;
  }
}

TEST(ConnectionRegistryTest, AConnectionIdleAgainQueuesBehindTheOthers) {
  ConnectionRegistry registry({0, 3});
  for (ConnectionRegistry::Id id : {1, 2, 3}) ASSERT_TRUE(registry.admit(id, "a"));
  // 1 answers a request and waits for its next one: now 2 has waited longest.
  registry.markBusy(1);
  registry.markIdle(1);
  EXPECT_EQ(registry.admit(4, "a"), Ids{2});
  registry.remove(3);
  registry.remove(3);  // a connection forgets itself once more as it closes
  EXPECT_EQ(registry.openFrom("a"), 2u);
  EXPECT_EQ(registry.admit(5, "a"), Ids{});
}

}  // namespace
