// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/redemption_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(RedemptionReply, OnlyAReplyReadingAsOneIsAccepted) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1", true},    {" 1\n", true},
      {"1.0", true},  {"1e0", true},
      {"0", false},   {"", false},
      {"11", false},  {"1 OK", false},
      {"1 ", true},   {"true", false},
      {"-1", false},  {"\n", false},
      {"1,0", false}, {"<html>1</html>", false}};
  for (const auto& [body, accepted] : cases) {
    EXPECT_EQ(online::replyAccepted(body), accepted) << '"' << body << '"';
  }
}

// A verdict needs a reply from a server that worked; anything else lets the
// player try again.
TEST(RedemptionReply, TheOutcomeTellsAVerdictFromNoConnection) {
  using online::RedemptionOutcome;
  struct Case {
    bool isError;
    long status;
    std::string body;
    RedemptionOutcome outcome;
  };
  const std::vector<Case> cases = {
      {false, 200, "1", RedemptionOutcome::Accepted},
      {false, 200, "0", RedemptionOutcome::Refused},
      {false, 404, "<html>not here</html>", RedemptionOutcome::Refused},
      {false, 500, "1", RedemptionOutcome::NoConnection},
      {false, 503, "", RedemptionOutcome::NoConnection},
      {true, 0, "", RedemptionOutcome::NoConnection}};
  for (const auto& c : cases) {
    engine::HttpResponse response;
    response.isError = c.isError;
    response.status = c.status;
    response.response = c.body;
    EXPECT_EQ(online::redemptionOutcome(response), c.outcome) << c.status << " " << c.body;
  }
}

TEST(RedemptionSettings, ComeFromTheServiceFileOrNotAtAll) {
  brind_test::TempDir empty;
  EXPECT_FALSE(online::loadRedeemSettings(empty.path())) << "no file, no server to ask";
  const auto shipped = online::loadRedeemSettings(BRIND_RESOURCE_DIR);
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->server.rfind("http", 0), 0u) << shipped->server;
  EXPECT_FALSE(shipped->keys.enhashHmacKey.empty());
}

}  // namespace
