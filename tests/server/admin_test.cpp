// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's commands on the server binary's store.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/admin.h"
#include "server/command_line.h"
#include "server/migrations.h"
#include "support/temp_dir.h"

namespace {

// Runs the admin commands inside the test process on a temporary SQLite store, and parses server
// command lines in a test that needs no store. SetUp migrates the schema before a command can
// touch it. run() then gives back the exit code with both output streams, and the tests compare
// these with what the store holds afterwards. Code and report tests also check the printed
// listing, whose columns are separated by tabs.
class AdminTest : public testing::Test {
 protected:
  void SetUp() override { server::migrate(*pool_.acquire()); }

  // Exit code, standard output, standard error.
  std::tuple<int, std::string, std::string> run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = server::runAdminCommand(store_, args, out, err);
    return {code, out.str(), err.str()};
  }

  brind_test::TempDir dir_;
  // Members are destroyed in reverse order: the store goes before the pool it uses, and the pool
  // before the directory that holds its database file.
  server::ConnectionPool pool_{server::connectionFactory("sqlite:" + (dir_ / "s.db").string()), 2};
  // A fixed clock makes timestamps predictable: 1,800,000,000 is 2027-01-15 08:00:00 UTC, the time
  // expected in the player export.
  server::Store store_{pool_, [] { return int64_t{1'800'000'000}; }};
};

TEST_F(AdminTest, CreateCodeChecksItsArguments) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"create-code", "gift5", "--uses", "3", "--value", "100", "--expires", "2027-01-31"}, 0},
      {{"create-code", "GIFT5", "--uses", "1"}, 1},  // exists already, whatever the case
      {{"create-code", "ПРИЗ", "--uses", "1"}, 0},   // five characters, not bytes
      {{"create-code", "TOOLONG", "--uses", "1"}, 2},
      // A stray continuation byte is a character of its own, as in the game.
      {{"create-code", "AB\x80\x80\x80\x80", "--uses", "1"}, 2},
      {{"create-code", "A B", "--uses", "1"}, 2},
      {{"create-code", "OK1"}, 2},
      {{"create-code", "OK1", "--uses", "0"}, 2},
      {{"create-code", "OK1", "--uses", "x"}, 2},
      {{"create-code", "OK1", "--uses", "1", "--expires", "soon"}, 2},
      {{"create-code", "OK1", "--uses", "1", "--colour", "red"}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::get<0>(run(c.args)), c.exitCode) << c.args[1];
  }
  const auto codes = store_.promoCodes();
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].code, "GIFT5");
  EXPECT_EQ(codes[0].value, 100);
  EXPECT_EQ(codes[0].total, 3);
  EXPECT_EQ(codes[0].expires, 1801353600);  // 2027-01-31 00:00 UTC
  const auto [code, out, err] = run({"list-codes"});
  EXPECT_NE(out.find("GIFT5\t100\t3\t0\t2027-01-31"), std::string::npos) << out;
}

TEST_F(AdminTest, PlayersExportAsCsvThatASpreadsheetCannotRun) {
  // The comma and quotes force CSV quoting, with each inner quote doubled.
  const int64_t id = store_.addPlayer("Tab, \"big\"", "dev1");
  store_.setPlayerInfo(id, "RU", 1);
  store_.setPushToken(id, "secret-token-123456");
  // A leading "=" would make a spreadsheet read the name as a formula, so the export puts an
  // apostrophe before it. This player has no country, system or token, which gives two empty
  // fields and "no".
  store_.addPlayer("=HYPERLINK(\"x\")", "dev2");
  const auto [code, out, err] = run({"export-players"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out,
            "id,device_id,name,country,system,push_token,created\n"
            "1,dev1,\"Tab, \"\"big\"\"\",RU,1,yes,2027-01-15 08:00:00\n"
            "2,dev2,\"'=HYPERLINK(\"\"x\"\")\",,,no,2027-01-15 08:00:00\n");
  EXPECT_EQ(out.find("secret-token"), std::string::npos) << "tokens stay in the database";
}

TEST_F(AdminTest, TheAdvertisementSequenceAndErrorSwitchesAreSet) {
  // The first item is the period and the rest are network names. A negative period or a name with
  // a capital and a space is refused with 2.
  EXPECT_EQ(std::get<0>(run({"set-ads", "45", "appodeal", "appodeal_video"})), 0);
  EXPECT_EQ(store_.adSequence(), (std::vector<std::string>{"45", "appodeal", "appodeal_video"}));
  EXPECT_EQ(std::get<0>(run({"set-ads", "-1", "appodeal"})), 2);
  EXPECT_EQ(std::get<0>(run({"set-ads", "45", "Bad Network"})), 2);
  EXPECT_EQ(store_.adSequence().front(), "45") << "a refused command changes nothing";

  EXPECT_EQ(std::get<0>(run({"set-error-reporting", "on", "--screenshots", "off"})), 0);
  EXPECT_TRUE(store_.errorReporting().reports);
  EXPECT_FALSE(store_.errorReporting().screenshots);
  EXPECT_EQ(std::get<0>(run({"set-error-reporting", "maybe"})), 2);
}

TEST_F(AdminTest, RecentReportsShowTheirFirstLineAndScreenshot) {
  const int64_t first = store_.addErrorReport("Brindlewick HD", R"({"errorMessage":"old"})");
  const std::string jpeg = std::string("\xFF\xD8\xFF\0", 4) + "picture";
  store_.claimScreenshot(first, jpeg);
  store_.addErrorReport("Brindlewick HD", R"({"errorMessage":"new one\nstack"})");
  const auto [code, out, err] = run({"list-reports", "--limit", "1"});
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("\tnew one\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("old"), std::string::npos) << "newest first, as many as asked";
  EXPECT_NE(std::get<1>(run({"list-reports"})).find("\t11 bytes\told\n"), std::string::npos);

  const auto saved = dir_ / "saved.jpg";
  EXPECT_EQ(std::get<0>(run({"screenshot", std::to_string(first), saved.string()})), 0);
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), jpeg);
  EXPECT_EQ(std::get<0>(run({"screenshot", std::to_string(first + 1), saved.string()})), 1)
      << "that report has none";
  EXPECT_EQ(std::get<0>(run({"screenshot", "x", saved.string()})), 2);
}

TEST_F(AdminTest, PruneReportsTakesAnAgeInDays) {
  store_.addErrorReport("g", "{}");
  EXPECT_EQ(std::get<0>(run({"prune-reports", "--days", "0"})), 2);
  EXPECT_EQ(std::get<0>(run({"prune-reports", "--days", "soon"})), 2);
  EXPECT_EQ(std::get<0>(run({"prune-reports", "--days", "1"})), 0);
  EXPECT_EQ(store_.recentErrorReports(5).size(), 1u) << "the clock has not moved: too young";
}

// Anyone can send a report: what it holds must not drive the admin's terminal
// nor break the listing's rows and columns.
TEST_F(AdminTest, ListingsShowControlCharactersEscaped) {
  const struct {
    std::string sent, shown;
  } cases[] = {
      {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {"bell\x07 and del\x7f", "bell\\x07 and del\\x7f"},
      {"col\tumn\rreturn", "col\\tumn\\x0dreturn"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\xc2\\x9b31m"},
      {"broken \xff\xc3 utf-8", "broken \\xff\\xc3 utf-8"},
      // An overlong form of ESC is no character: its bytes are shown.
      {"long \xe0\x80\x9b", "long \\xe0\\x80\\x9b"},
      {"back\\slash", "back\\\\slash"},
      {"Ошибка ✓ 𝄞", "Ошибка ✓ 𝄞"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::printable(c.sent), c.shown) << c.shown;

  nlohmann::json report = {{"errorMessage",
                            "\x1b]0;owned\x07"
                            "boom"}};
  store_.addErrorReport("Game\x1b[31m", report.dump());
  store_.addErrorReport("Game", R"({"errorMessage":"line one\nline two"})");
  const auto [code, out, err] = run({"list-reports"});
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("Game\\x1b[31m\t-\t\\x1b]0;owned\\x07boom\n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << "one line per report: " << out;
}

TEST(CsvFieldTest, CellsASpreadsheetWouldRunBecomeText) {
  const struct {
    const char* value;
    const char* cell;
  } cases[] = {
      {"plain", "plain"},
      {"=1+2", "\"'=1+2\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\""},
      {"\r=1", "\"'\r=1\""},
      {"   =1", "\"'   =1\""},
      {" \t-1", "\"' \t-1\""},
      {"a=b", "a=b"},
      {"   ", "   "},
      {"a, \"b\"", "\"a, \"\"b\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(server::csvField(c.value), c.cell) << c.value;
}

TEST(ExpiryTest, OnlyIsoDatesAndDateTimesFrom1970To9999) {
  const struct {
    const char* text;
    std::optional<int64_t> seconds;
  } cases[] = {
      {"2027-01-31", 1801353600},
      {"1970-01-01", 0},
      {"9999-12-31", 253402214400},
      {"2024-02-29", 1709164800},
      {"2027-01-31T18:00", 1801353600 + 18 * 3600},
      {"2027-01-31T18:00:30", 1801353600 + 18 * 3600 + 30},
      {"2027-01-31T18:00:30Z", 1801353600 + 18 * 3600 + 30},
      {"2027-01-31T18:00+03:00", 1801353600 + 15 * 3600},
      {"2027-01-31T18:00:00-01:30", 1801353600 + 19 * 3600 + 1800},
      {"2024-01-1x", std::nullopt},
      {"2024-01-1", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"1969-12-31", std::nullopt},
      {"1970-01-01T00:30+01:00", std::nullopt},
      {"10000-01-01", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"1801353600", std::nullopt},
      {"-1", std::nullopt},
      {"2027-01-31 18:00", std::nullopt},
      {"2027-01-31T24:00", std::nullopt},
      {"2027-01-31T18:60", std::nullopt},
      {"2027-01-31T18:00:60", std::nullopt},
      {"2027-01-31T18:00+3", std::nullopt},
      {"2027-01-31T18:00Zjunk", std::nullopt},
      {"2027-01-31junk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(server::parseExpiry(c.text), c.seconds) << c.text;
}

TEST(ServerCommandLine, ServesOnLoopbackUnlessToldOtherwise) {
  // The second argument stands for the database address from the environment; null means none was
  // set, and the SQLite file is used.
  const auto defaults = server::parseCommandLine({"brindlewick-server"}, nullptr);
  EXPECT_EQ(defaults.command, "serve");
  EXPECT_EQ(defaults.listen, "127.0.0.1");
  EXPECT_GT(defaults.requestsPerSecond, 0);
  EXPECT_EQ(defaults.databaseAddress(), "sqlite:server-data/brindlewick.db");

  const auto fromEnvironment =
      server::parseCommandLine({"brindlewick-server", "list-codes"}, "postgresql://u:pw@h/db");
  EXPECT_EQ(fromEnvironment.commandArgs, (std::vector<std::string>{"list-codes"}));
  EXPECT_EQ(fromEnvironment.databaseAddress(), "postgresql://u:pw@h/db");
  EXPECT_EQ(server::redactedAddress("postgresql://u:pw@h/db"), "postgresql://u:***@h/db");

  // In turn: a port above 65535, an option without its value, an unknown command, and an option
  // that does not go with migrate.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"brindlewick-server", "--port", "70000"},
        {"brindlewick-server", "--rate"},
        {"brindlewick-server", "drop-everything"},
        {"brindlewick-server", "migrate", "--listen", "0.0.0.0"}}) {
    EXPECT_FALSE(server::parseCommandLine(bad, nullptr).error.empty()) << bad.back();
  }
}

TEST(ServerCommandLine, AllowedOriginsAreTakenAsABrowserSendsThemOrRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8765", "http://127.0.0.1:8765"},
      {"HTTPS://Play.Example.ORG", "https://play.example.org"},
      {"http://[::1]:8000", "http://[::1]:8000"},
      {"http://[::1]", "http://[::1]"},
      {"https://play.example.org/", nullptr},  // a browser's Origin has no path
      {"https://play.example.org/game", nullptr},
      {"play.example.org", nullptr},
      {"ftp://play.example.org", nullptr},
      {"http://", nullptr},
      {"http://host:", nullptr},
      {"http://host:80x", nullptr},
      {"*", nullptr},
  };
  for (const auto& [given, taken] : cases) {
    const auto cl =
        server::parseCommandLine({"brindlewick-server", "--allow-origin", given}, nullptr);
    if (taken) {
      EXPECT_EQ(cl.allowedOrigins, std::vector<std::string>{taken}) << given;
      EXPECT_TRUE(cl.error.empty()) << given;
    } else {
      EXPECT_FALSE(cl.error.empty()) << given;
    }
  }
  const auto two = server::parseCommandLine(
      {"brindlewick-server", "--allow-origin", "http://a:1", "--allow-origin", "http://b:2"},
      nullptr);
  EXPECT_EQ(two.allowedOrigins, (std::vector<std::string>{"http://a:1", "http://b:2"}));
}

}  // namespace
