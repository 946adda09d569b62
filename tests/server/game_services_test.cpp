// SPDX-License-Identifier: GPL-3.0-or-later
// The endpoints as the game meets them: the fields it sends, the replies it
// reads, and what a wrong signature, an oversized body or a flood gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/support/services_fixture.h"

namespace {

using server_test::ServicesTest;
// Posts forms to the service endpoints and checks each answer together with what it left in the
// store. The fixture's reply() gives just the body, as the game would read it, while post() gives
// the whole response for tests that need a status or header. Signed requests get their hash from
// sign(), over the device and the request's own text. Most tests use the fixture's default
// settings; the last one calls start() again with small limits.
constexpr const char* kGateway = "/brindlewick/gateway.php";
constexpr const char* kErrors = "/quorrin/gateway.php";
constexpr const char* kUpload = "/quorrin/uploader_error.php";
constexpr const char* kRedeem = "/vostrel/redeem_gateway.php";
constexpr const char* kDevice = "0f3c6d9a41be7c52d0a8e13f9b6c4d27";

TEST_F(ServicesTest, RegistrationAnswersWhatTheGameReads) {
  const std::string id = reply(
      kGateway, {{"action", "getNewID"}, {"playerName", "Pixel 7 #143300"}, {"deviceID", kDevice}});
  // stoll throws on text that does not start with a number, so an error page in place of an id
  // fails the test here.
  ASSERT_GT(std::stoll(id), 0);
  EXPECT_EQ(
      reply(kGateway,
            {{"action", "getInfoAboutPlayer"}, {"userid", id}, {"country", "RU"}, {"system", "2"}}),
      "1");
  const auto player = store_->player(std::stoll(id));
  ASSERT_TRUE(player);
  EXPECT_EQ(player->name, "Pixel 7 #143300");
  EXPECT_EQ(player->deviceId, kDevice);
  EXPECT_EQ(player->country, "RU");
  EXPECT_EQ(player->system, 2);

  // checkUser: "1" known, "0" anything else, so the game registers again.
  const std::pair<std::string, std::string> checks[] = {{id, "1"},      {"999999", "0"}, {"0", "0"},
                                                        {"-3", "0"},    {"abc", "0"},    {"", "0"},
                                                        {id + "x", "0"}};
  // The last row, a valid id followed by "x", shows that the whole field must be a number: reading
  // just the leading digits would accept it.
  for (const auto& [userid, expected] : checks) {
    EXPECT_EQ(reply(kGateway, {{"action", "checkUser"}, {"userid", userid}}), expected) << userid;
  }
  EXPECT_EQ(post(kGateway, {{"action", "getNewID"}, {"playerName", "x"}})->status, 400)
      << "no device";
  EXPECT_EQ(post(kGateway, {{"action", "dropTables"}})->status, 400);
  // One player after the two refused posts: neither the registration without a device nor the
  // unknown action added another.
  EXPECT_EQ(store_->players().size(), 1u);
}

struct SignedCase {
  const char* name;
  // The request from `device` with its hash: `signWith` gives the hash for
  // (device, text).
  std::function<std::pair<std::string, protocol::FormFields>(
      const std::string& id, const std::string& device,
      const std::function<std::string(std::string, std::string)>& signWith)>
      request;
  // Whether the request's change is in the store.
  std::function<bool(server::Store&, int64_t id)> changed;
};

TEST_F(ServicesTest, SignedRequestsChangeNothingWithoutTheRightHash) {
  const std::string schedule = R"([{"pt":1,"t":86400},{"pt":1,"t":172800},{"pt":2,"t":604800}])";
  const SignedCase cases[] = {
      {"setPushNotificationID",
       [](const std::string& id, const std::string& device, const auto& signWith) {
         const std::string token = "fcm-token-0123456789";
         return std::pair{std::string(kGateway),
                          protocol::FormFields{{"action", "setPushNotificationID"},
                                               {"userid", id},
                                               {"onesignal_id", token},
                                               {"hash", signWith(device, id + token)},
                                               {"deviceID", device}}};
       },
       [](server::Store& s, int64_t id) { return !s.player(id)->pushToken.empty(); }},
      {"addMultipleUserNotifications",
       [schedule](const std::string& id, const std::string& device, const auto& signWith) {
         return std::pair{std::string(kGateway),
                          protocol::FormFields{{"action", "addMultipleUserNotifications"},
                                               {"userid", id},
                                               {"notification", schedule},
                                               {"hash", signWith(device, id + schedule)},
                                               {"deviceID", device}}};
       },
       [](server::Store& s, int64_t id) { return s.notifications(id).size() == 3; }},
      {"checkCode",
       [](const std::string&, const std::string& device, const auto& signWith) {
         return std::pair{std::string(kRedeem),
                          protocol::FormFields{{"action", "checkCode"},
                                               {"hash", signWith(device, "GIFT1700000000")},
                                               {"deviceID", device},
                                               {"t", "1700000000"},
                                               {"app", ""},
                                               {"code", "GIFT"}}};
       },
       [](server::Store& s, int64_t) { return s.redemptionCount("GIFT") == 1; }},
  };
  struct Signer {
    const char* name;
    std::function<std::string(std::string, std::string)> sign;
    int status;
  };
  const Signer signers[] = {
      {"missing", [](std::string, std::string) { return std::string(); }, 403},
      {"garbage", [](std::string, std::string) { return std::string(32, 'a'); }, 403},
      {"another device", [this](std::string, std::string text) { return sign("other", text); },
       403},
      {"other text", [this](std::string d, std::string text) { return sign(d, text + "1"); }, 403},
      {"upper case",
       [this](std::string d, std::string text) {
         std::string h = sign(d, text);
         for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return h;
       },
       403},
      {"the game's", [this](std::string d, std::string text) { return sign(d, text); }, 200},
  };
  ASSERT_TRUE(store_->addPromoCode({"GIFT", 100, 10, 0, std::nullopt, 0}));
  int devices = 0;
  for (const SignedCase& c : cases) {
    for (const Signer& s : signers) {
      const std::string device = kDevice + std::to_string(devices++);
      const int64_t id = store_->addPlayer("p", device);
      const auto [path, fields] = c.request(std::to_string(id), device, s.sign);
      const auto result = post(path, fields);
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(result->status, s.status) << c.name << " signed " << s.name;
      EXPECT_EQ(c.changed(*store_, id), s.status == 200) << c.name << " signed " << s.name;
      if (s.status == 200) {
        EXPECT_EQ(result->body, "1") << c.name;
      }
    }
  }
}

// A hash made correctly for one's own device does not open another player's
// records: the device signed must be the one that registered the player.
TEST_F(ServicesTest, APlayersRecordsChangeOnlyForItsOwnDevice) {
  const std::string victimDevice = "victim-device-0001";
  const std::string attackerDevice = "attacker-device-01";
  const std::string victim =
      reply(kGateway, {{"action", "getNewID"}, {"playerName", "v"}, {"deviceID", victimDevice}});
  const std::string attacker =
      reply(kGateway, {{"action", "getNewID"}, {"playerName", "a"}, {"deviceID", attackerDevice}});
  ASSERT_NE(victim, attacker);
  const std::string token = "fcm-forged-0123456789";
  const std::string schedule = R"([{"pt":1,"t":60}])";
  const struct {
    const char* name;
    std::string userid, device;
    int status;
  } cases[] = {
      {"another player's id, the sender's own device", victim, attackerDevice, 403},
      {"an unknown player", "999999", attackerDevice, 404},
      {"the player's own device", victim, victimDevice, 200},
  };
  for (const auto& c : cases) {
    const auto push = post(kGateway, {{"action", "setPushNotificationID"},
                                      {"userid", c.userid},
                                      {"onesignal_id", token},
                                      {"hash", sign(c.device, c.userid + token)},
                                      {"deviceID", c.device}});
    EXPECT_EQ(push->status, c.status) << c.name;
    const auto reminders = post(kGateway, {{"action", "addMultipleUserNotifications"},
                                           {"userid", c.userid},
                                           {"notification", schedule},
                                           {"hash", sign(c.device, c.userid + schedule)},
                                           {"deviceID", c.device}});
    EXPECT_EQ(reminders->status, c.status) << c.name;
    if (c.status == 403) {
      EXPECT_EQ(store_->player(std::stoll(victim))->pushToken, "") << c.name;
      EXPECT_TRUE(store_->notifications(std::stoll(victim)).empty()) << c.name;
    }
  }
  EXPECT_EQ(store_->player(std::stoll(victim))->pushToken, token);
  EXPECT_EQ(store_->player(std::stoll(attacker))->pushToken, "");

  // A replayed registration finds the device's player instead of making one.
  EXPECT_EQ(reply(kGateway,
                  {{"action", "getNewID"}, {"playerName", "again"}, {"deviceID", victimDevice}}),
            victim);
  EXPECT_EQ(store_->players().size(), 2u);
}

TEST_F(ServicesTest, ACodeIsRedeemedOncePerDeviceAndReadAsItsOwnField) {
  // "&" and "=" in a code arrive escaped and stay inside the code.
  ASSERT_TRUE(store_->addPromoCode({"A&B=C", 0, 5, 0, std::nullopt, 0}));
  // Here app is "7" and joins the signed text after the time. The code is signed as typed, before
  // the form escapes its "&" and "=".
  const auto redeem = [this](const std::string& code, const std::string& device) {
    return reply(kRedeem, {{"action", "checkCode"},
                           {"hash", sign(device, code + "1700000000" + "7")},
                           {"deviceID", device},
                           {"t", "1700000000"},
                           {"app", "7"},
                           {"code", code}});
  };
  EXPECT_EQ(redeem("A&B=C", "d1"), "1");
  EXPECT_EQ(redeem("A&B=C", "d1"), "0");
  EXPECT_EQ(redeem("A&B=C", "d2"), "1");
  // The signature is right but the code does not exist: the answer is an ordinary "0", not an
  // error status.
  EXPECT_EQ(redeem("ZZZZZ", "d1"), "0");
  // d1 and d2 once each; the repeated attempt by d1 is not counted.
  EXPECT_EQ(store_->redemptionCount("A&B=C"), 2);
}

TEST_F(ServicesTest, ErrorReportsAndTheirScreenshotAreFiledOnce) {
  const auto status = nlohmann::json::parse(
      reply(kErrors, {{"action", "getErrorStatus"}, {"game_name", "Brindlewick HD"}}));
  EXPECT_EQ(status["error"], 0);
  EXPECT_EQ(status["send_error_reports"], 1);
  EXPECT_EQ(status["send_error_reports_android"], 1);
  EXPECT_EQ(status["send_error_screenshots"], 1);

  const std::string report = R"({"errorMessage":"boom amp; bang","app_name":"Brindlewick HD"})";
  const std::string id =
      reply(kErrors, {{"action", "logError"}, {"userid", "0"}, {"json", report}});
  ASSERT_GT(std::stoll(id), 0);
  EXPECT_EQ(post(kErrors, {{"action", "logError"}, {"json", "not json"}})->status, 400);

  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0") + std::string(5000, 'j');
  const auto upload = [this](const std::string& id, const std::string& body) {
    return client_->Post(kUpload, {{"id", id}, {"action", "upload_image"}}, body, "image/jpeg");
  };
  EXPECT_EQ(upload(id, "GIF89a not a jpeg")->status, 400);
  EXPECT_EQ(upload("999", jpeg)->status, 409) << "no such report";
  EXPECT_EQ(upload(id, jpeg)->body, "1");
  EXPECT_EQ(upload(id, std::string("\xFF\xD8\xFF") + "second")->status, 409);

  const auto reports = store_->recentErrorReports(5);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].report, report) << "kept exactly as sent";
  EXPECT_EQ(reports[0].gameName, "Brindlewick HD");
  EXPECT_EQ(store_->screenshot(reports[0].id), jpeg) << "the first picture stays";

  store_->setErrorReporting({false, false});
  const auto off = nlohmann::json::parse(reply(kErrors, {{"action", "getErrorStatus"}}));
  EXPECT_EQ(off["send_error_reports_android"], 0);
  EXPECT_EQ(reply(kErrors, {{"action", "logError"}, {"json", report}}), "0");
}

TEST_F(ServicesTest, TheAdvertisementSequenceIsAJsonArray) {
  // On a new store the default sequence comes back, with a period of 300 seconds.
  EXPECT_EQ(reply("/marquell.php",
                  {{"is_full", "1"}, {"app_name", "Brindlewick HD Linux v3"}, {"version", "3"}}),
            R"(["300","appodeal"])");
  store_->setAdSequence({"45", "appodeal_video"});
  // Asked again without a restart: the changed sequence is served on the next request.
  const auto result = post("/marquell.php", {{"is_full", "1"}});
  EXPECT_EQ(result->body, R"(["45","appodeal_video"])");
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
}

TEST_F(ServicesTest, OversizedBodiesAndFloodsAreRefused) {
  server::ServiceSettings settings;
  settings.requestsPerSecond = 0.001;
  settings.requestBurst = 3;
  settings.behindProxy = true;
  server::HttpLimits limits;
  limits.bodyBytes = 4096;
  start(settings, limits);
  const httplib::Headers from{{"X-Real-IP", "198.51.100.7"}};
  const auto big = post(
      kErrors,
      {{"action", "logError"}, {"json", R"({"errorMessage":")" + std::string(5000, 'x') + "\"}"}},
      from);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_TRUE(store_->recentErrorReports(5).empty());
  for (int allowed = 0; allowed < 3; ++allowed) {
    EXPECT_EQ(post(kGateway, {{"action", "checkUser"}, {"userid", "1"}}, from)->status, 200)
        << "the oversized post never reached the handler, nor its limit";
  }
  EXPECT_EQ(post(kGateway, {{"action", "checkUser"}, {"userid", "1"}}, from)->status, 429);
  EXPECT_EQ(
      post(kGateway, {{"action", "checkUser"}, {"userid", "1"}}, {{"X-Real-IP", "198.51.100.8"}})
          ->status,
      200)
      << "another player behind the same proxy";
  EXPECT_EQ(client_->Get("/health")->body, "ok") << "the health check is never limited";
}

// A comma-separated header value as a set of lower-case names.
std::set<std::string> headerList(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::set<std::string> names;
  std::stringstream in(value);
  for (std::string name; std::getline(in, name, ',');) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    names.insert(name);
  }
  return names;
}

struct CrossOriginCase {
  const char* name;
  bool preflight;  // OPTIONS, else the game's checkUser post
  httplib::Headers headers;
  int status;
  const char* allowedOrigin;  // what Access-Control-Allow-Origin names; "" none
};

TEST_F(ServicesTest, PagesOfAnAllowedOriginMayReadRepliesAndNoOthers) {
  const std::string page = "http://127.0.0.1:8765";
  // What a browser sends before the screenshot upload, whose id and action
  // headers and image type make it more than a simple request.
  const httplib::Headers uploadPreflight{
      {"Origin", page},
      {"Access-Control-Request-Method", "POST"},
      {"Access-Control-Request-Headers", "action,content-type,id"}};
  const CrossOriginCase cases[] = {
      {"a form post from the page", false, {{"Origin", page}}, 200, "http://127.0.0.1:8765"},
      {"a form post from another origin is answered, unreadable",
       false,
       {{"Origin", "http://127.0.0.1:9999"}},
       200,
       ""},
      {"a longer origin that starts like the page's",
       false,
       {{"Origin", page + ".example.org"}},
       200,
       ""},
      {"the desktop game sends no origin", false, {}, 200, ""},
      {"the upload's preflight", true, uploadPreflight, 204, "http://127.0.0.1:8765"},
      {"a preflight from another origin",
       true,
       {{"Origin", "https://elsewhere.example.org"}, {"Access-Control-Request-Method", "POST"}},
       403,
       ""},
      {"OPTIONS without an origin is no preflight", true, {}, 404, ""},
  };
  server::ServiceSettings settings;
  settings.allowedOrigins = {page};
  start(settings);
  for (const auto& c : cases) {
    const auto result = c.preflight
                            ? client_->Options(kUpload, c.headers)
                            : post(kGateway, {{"action", "checkUser"}, {"userid", "1"}}, c.headers);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.allowedOrigin) << c.name;
    EXPECT_EQ(result->get_header_value("Vary"), "Origin")
        << c.name << ": a cache between keeps one answer per origin";
    if (c.status == 204) {
      const auto allowedHeaders =
          headerList(result->get_header_value("Access-Control-Allow-Headers"));
      for (const auto& wanted :
           headerList(c.headers.find("Access-Control-Request-Headers")->second)) {
        EXPECT_TRUE(allowedHeaders.count(wanted)) << c.name << ": header " << wanted;
      }
      EXPECT_TRUE(
          headerList(result->get_header_value("Access-Control-Allow-Methods")).count("post"))
          << c.name;
    }
  }

  start({});  // no origin given: as before, OPTIONS is refused and no reply names an origin
  const auto refused = client_->Options(kUpload, uploadPreflight);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 404);
  const auto plain = post(kGateway, {{"action", "checkUser"}, {"userid", "1"}}, {{"Origin", page}});
  EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin"));
  EXPECT_FALSE(plain->has_header("Vary"));
}

}  // namespace
