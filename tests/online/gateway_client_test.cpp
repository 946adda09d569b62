// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/gateway_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/l10n.h"
#include "app/settings_store.h"
#include "online/support/loopback_server.h"
#include "protocol/request_signing.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using online::GatewayClient;
using online_test::LoopbackServer;
using Actions = std::vector<std::string>;

// Goes out as deviceID and is also the identity mixed into the hashes expected below.
constexpr const char* kNetworkId = "dn42";

// Fixed signing strings, so the expected hashes below are worked out apart
// from the game (HMAC-MD5 of prefix + text + infix + text + identity, keyed
// with key + text).
protocol::ServiceKeys signingKeys() {
  protocol::ServiceKeys keys;
  keys.requestSignPrefix = "ABCDEFGH";
  keys.requestSignInfix = "1234567";
  keys.requestSignHmacKey = "0123456789abcde";
  return keys;
}

struct NameCase {
  const char* model;
  const char* identifier;
  const char* name;
};

TEST(BasicPlayerName, ModelCutToEightBytesThenTheIdentifiersFiveCharacters) {
  // The number part is the five characters from the ninth on. If they read wholly as a number it
  // is taken from 143425: -0012 gives 143437, 1.5e2 counts as 150 and gives 143275, and +12.5
  // keeps its fraction. Otherwise they stand unchanged, and an identifier of eight characters or
  // fewer leaves nothing after the #. Cyrillic letters take two bytes each in UTF-8, so the last
  // model keeps four of them.
  const NameCase cases[] = {
      {"Test board 9000", "abcdefgh00125xyz", "Test boa #143300"},  // 143425 - 125
      {"Pixel", "abcdefgh-0012xyz", "Pixel #143437"},
      {"Pixel", "abcdefgh1.5e2xyz", "Pixel #143275"},
      {"Pixel", "abcdefgh+12.5xyz", "Pixel #143412.5"},
      {"Pixel", "abcdefgh1e3abxyz", "Pixel #1e3ab"},  // not wholly a number
      {"Pixel", "abcdefgh12 34xyz", "Pixel #12 34"},
      {"Pixel", "abcdefgh0x1fxyz", "Pixel #0x1fx"},
      {"Pixel", "abcdefgh9ab", "Pixel #9ab"},  // fewer than five characters
      {"Pixel", "abcdefgh12", "Pixel #143413"},
      {"Pixel", "abc", "Pixel #"},
      {"Телефон", "abcdefgh00000",
       "\xD0\xA2\xD0\xB5\xD0\xBB\xD0\xB5 #143425"},  // bytes, not letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(online::basicPlayerName(c.model, c.identifier), c.name);
  }
}

TEST(GatewayReplies, AreReadAsWholeNumbersWithSurroundingSpaceIgnored) {
  // The value has to be whole, not the spelling, so 57.0 passes and 57.5 does not. Text after the
  // digits spoils the whole reply instead of being cut off. No number is kept apart from 0, which
  // is a valid reply.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"57", 57},
      {" 57\r\n", 57},
      {"57.0", 57},
      {"-3", -3},
      {"0", 0},
      {"57.5", std::nullopt},
      {"57abc", std::nullopt},
      {"", std::nullopt},
      {"0x39", std::nullopt},
      {"<html>", std::nullopt},
  };
  for (const auto& [reply, number] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(online::replyNumber(reply), number);
  }
}

// One launch's gateway client against the loopback server: the settings store
// in a folder of its own, the device's country DE and the country stored at
// the first launch RU, so the two paths can be told apart.
class GatewayTest : public testing::Test {
 protected:
  void SetUp() override {
    localization_.configure("ru-RU", "DE");
    ctx_.services.localization = &localization_;
    store_.emplace(app::SettingsStore::open(dir_.path(), 1'700'000'000));
    store_->setSetting("selected_country", "RU");
    ctx_.services.engine = &engine_;
    ctx_.services.settings = &*store_;
    ctx_.services.device_id_network = kNetworkId;
  }
  void TearDown() override { client_.reset(); }

  void launch(int64_t storedId, engine::Platform platform = engine::Platform::Linux,
              std::string url = {}) {
    store_->setSetting("user_id", storedId);
    ctx_.services.userID = storedId;
    engine::DeviceOverrides overrides;
    overrides.platform = platform;
    overrides.model = "Test board 9000";
    overrides.deviceIdentifier = "abcdefgh00125xyz";
    device_.emplace(overrides);
    ctx_.services.device = &*device_;
    client_ = std::make_unique<GatewayClient>(
        ctx_, online::GatewayOptions{url.empty() ? server_.url() : url, signingKeys(),
                                     withPush_ ? &push_ : nullptr});
  }

  // Waits for `count` requests and then a little longer, so that one more
  // than expected would show.
  void expectActions(const Actions& expected) {
    ASSERT_TRUE(online_test::pumpUntil(engine_, [&] { return server_.count() >= expected.size(); }))
        << "only " << server_.count() << " requests arrived";
    online_test::pumpFor(engine_, 150ms);
    // The whole list is compared, so a wrong order or a repeated request fails as well as a
    // missing one.
    EXPECT_EQ(server_.actions(), expected);
  }

  std::string body(size_t index) const { return server_.received().at(index).body; }
  std::string hashOf(const std::string& text) const {
    return protocol::enhashdid(signingKeys(), kNetworkId, text);
  }

  brind_test::TempDir dir_;
  LoopbackServer server_;
  engine::Engine engine_{engine::Engine::ClockMode::Manual};
  std::optional<app::SettingsStore> store_;
  std::optional<engine::DeviceInfo> device_;
  app::l10n::Localization localization_;
  app::AppContext ctx_;
  // The colon, slash and plus sign would show a missing escape in the request body, while the hash
  // is taken over the unescaped token.
  online::PushService push_{std::string("fcm:tok/en+1")};
  bool withPush_ = true;
  std::unique_ptr<GatewayClient> client_;
};

TEST_F(GatewayTest, AFirstLaunchIsRegisteredThenTellsItsCountryThenUploadsTheToken) {
  server_.answer("getNewID", "57\n");
  launch(0);
  client_->startRegistration();
  expectActions({"getNewID", "getInfoAboutPlayer", "setPushNotificationID"});

  EXPECT_EQ(body(0), "action=getNewID&playerName=Test%20boa%20%23143300&deviceID=dn42");
  EXPECT_EQ(body(1), "action=getInfoAboutPlayer&userid=57&country=DE&system=1");
  EXPECT_EQ(body(2),
            "action=setPushNotificationID&userid=57&onesignal_id=fcm%3Atok%2Fen%2B1&hash=" +
                hashOf("57fcm:tok/en+1") + "&deviceID=dn42");
  EXPECT_EQ(store_->getSetting("user_id"), 57);
  EXPECT_EQ(ctx_.services.userID, 57);
  EXPECT_EQ(store_->getSetting("pushID"), "fcm:tok/en+1");
  for (const auto& request : server_.received()) {
    SCOPED_TRACE(request.action);
    EXPECT_EQ(request.path, "/brindlewick/gateway.php");
    EXPECT_EQ(request.header("User-Agent"), "Brindlewick Network Agent/1.00");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Accept-Language"), "en-US");
  }
}

struct CheckUserCase {
  const char* name;
  const char* reply;
  Actions actions;
  int64_t userId;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const CheckUserCase& c, std::ostream* os) {
  *os << c.name;
}

class CheckUserTest : public GatewayTest, public testing::WithParamInterface<CheckUserCase> {};

TEST_P(CheckUserTest, TheReplyDecidesWhatFollowsForAStoredPlayer) {
  server_.answer("checkUser", GetParam().reply);
  launch(57);
  client_->startRegistration();
  expectActions(GetParam().actions);
  EXPECT_EQ(body(0), "action=checkUser&userid=57");
  EXPECT_EQ(store_->getSetting("user_id"), GetParam().userId);
  EXPECT_EQ(ctx_.services.userID, GetParam().userId);
  const auto requests = server_.received();
  if (requests.size() > 1 && requests[1].action == "getInfoAboutPlayer") {
    // The country stored at the first launch, not the device's current one.
    EXPECT_EQ(requests[1].body, "action=getInfoAboutPlayer&userid=57&country=RU&system=1");
  }
  if (requests.size() > 1 && requests[1].action == "getNewID") {
    EXPECT_EQ(requests[1].body, "action=getNewID&playerName=Test%20boa%20%23143300&deviceID=dn42");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CheckUserTest,
    testing::Values(
        CheckUserCase{
            "Known", "1", {"checkUser", "getInfoAboutPlayer", "setPushNotificationID"}, 57},
        CheckUserCase{"Forgotten", "0", {"checkUser", "getNewID"}, 0},  // registered again
        CheckUserCase{"Unreadable", "Internal error", {"checkUser", "getNewID"}, 0},  // as 0
        CheckUserCase{"Replaced", " 812\n", {"checkUser"}, 812}),  // nothing more
    testing::PrintToStringParamName());

class NewIdReplyTest : public GatewayTest, public testing::WithParamInterface<const char*> {};

TEST_P(NewIdReplyTest, AnythingButAPositiveNumberLeavesThePlayerUnregistered) {
  server_.answer("getNewID", GetParam());
  launch(0);
  client_->startRegistration();
  expectActions({"getNewID"});
  EXPECT_EQ(store_->getSetting("user_id"), 0);
  EXPECT_EQ(ctx_.services.userID, 0);
}

// "57.5" and the 57 wrapped in tags are refused whole, not trimmed to a usable id, and a negative
// number counts as no id either.
INSTANTIATE_TEST_SUITE_P(Replies, NewIdReplyTest,
                         testing::Values("0", "-3", "abc", "", "57.5", "<html>57</html>"));

TEST_F(GatewayTest, ARefusedRegistrationChangesNothingAndIsNotRepeated) {
  launch(0, engine::Platform::Linux, online_test::refusingUrl());
  client_->startRegistration();
  // No request can reach the loopback server to end a wait, so the engine is pumped for a fixed
  // time in which the refusal comes back.
  online_test::pumpFor(engine_, 300ms);
  EXPECT_EQ(store_->getSetting("user_id"), 0);
  EXPECT_EQ(server_.count(), 0u);
}

TEST_F(GatewayTest, ABrokenCheckUserReplyKeepsTheStoredPlayer) {
  server_.breakReply("checkUser");
  launch(57);
  client_->startRegistration();
  expectActions({"checkUser"});
  EXPECT_EQ(store_->getSetting("user_id"), 57);
  EXPECT_EQ(ctx_.services.userID, 57);
}

TEST_F(GatewayTest, TheTokenFollowsTheCountryReportEvenWhenItFails) {
  server_.answer("checkUser", "1");
  // The token upload waits for the country report to finish, not to succeed, so a failure there
  // must not end the chain.
  server_.breakReply("getInfoAboutPlayer");
  launch(57);
  client_->startRegistration();
  expectActions({"checkUser", "getInfoAboutPlayer", "setPushNotificationID"});
}

TEST_F(GatewayTest, WithoutAPushServiceTheCountryReportIsTheLastRequest) {
  withPush_ = false;
  server_.answer("checkUser", "1");
  launch(57);
  client_->startRegistration();
  expectActions({"checkUser", "getInfoAboutPlayer"});
}

TEST_F(GatewayTest, OnAndroidTheSystemIsTwo) {
  server_.answer("getNewID", "57");
  withPush_ = false;
  launch(0, engine::Platform::Android);
  client_->startRegistration();
  expectActions({"getNewID", "getInfoAboutPlayer"});
  EXPECT_EQ(body(1), "action=getInfoAboutPlayer&userid=57&country=DE&system=2");
}

struct TokenCase {
  std::optional<std::string> token;
  bool valid;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.token.value_or("None");
}

class PushTokenTest : public GatewayTest, public testing::WithParamInterface<TokenCase> {};

TEST_P(PushTokenTest, OnlyATokenOfTenCharactersOrMoreIsStoredAndSent) {
  // Set before the client exists, so the token is already in place when updatePushToken() asks for
  // it.
  push_.setDeviceToken(GetParam().token);
  launch(57);
  client_->updatePushToken();
  if (GetParam().valid) {
    expectActions({"setPushNotificationID"});
    EXPECT_EQ(store_->getSetting("pushID"), *GetParam().token);
  } else {
    online_test::pumpFor(engine_, 150ms);
    EXPECT_EQ(server_.count(), 0u);
    // No row at all may be written for a refused token, not even one with an empty value.
    EXPECT_EQ(store_->rowCount("pushID"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, PushTokenTest,
                         testing::Values(TokenCase{std::nullopt, false},
                                         TokenCase{"unknown", false}, TokenCase{"abcdefghi", false},
                                         TokenCase{"abcdefghij", true}),
                         testing::PrintToStringParamName());

TEST_F(GatewayTest, AnUnregisteredPlayersTokenIsStoredButNotSent) {
  launch(0);
  client_->updatePushToken();
  online_test::pumpFor(engine_, 150ms);
  EXPECT_EQ(server_.count(), 0u);
  EXPECT_EQ(store_->getSetting("pushID"), "fcm:tok/en+1");
}

TEST_F(GatewayTest, TheScheduleGoesOutOnceSignedOverItsExactText) {
  launch(57);
  // The second call must add no request; expectActions() would show it as a second entry in the
  // list.
  client_->sendNotificationSchedule();
  client_->sendNotificationSchedule();
  expectActions({"addMultipleUserNotifications"});
  const std::string json = R"([{"pt":1,"t":86400},{"pt":1,"t":172800},{"pt":2,"t":604800}])";
  EXPECT_EQ(online::notificationScheduleJson(), json);
  // The body carries the JSON percent-encoded, but the hash covers the id followed by the plain
  // text. Both must come from the same string, because a change of spacing or member order in only
  // one of them would break the signature.
  EXPECT_EQ(body(0),
            "action=addMultipleUserNotifications&userid=57&notification="
            "%5B%7B%22pt%22%3A1%2C%22t%22%3A86400%7D%2C%7B%22pt%22%3A1%2C%22t%22%3A172800%7D%2C"
            "%7B%22pt%22%3A2%2C%22t%22%3A604800%7D%5D&hash=" +
                hashOf("57" + json) + "&deviceID=dn42");
}

TEST_F(GatewayTest, NoScheduleWithoutAPlayerId) {
  launch(0);
  client_->sendNotificationSchedule();
  // With id 0 there is no request to wait for, so a fixed time is pumped before the count is read.
  online_test::pumpFor(engine_, 150ms);
  EXPECT_EQ(server_.count(), 0u);
}

}  // namespace
