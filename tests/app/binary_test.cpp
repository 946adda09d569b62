// SPDX-License-Identifier: GPL-3.0-or-later
// The game binary: its options, and the real program run headless through the
// automation driver.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/support/game_fixture.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// ---- Options

app::CommandLine parse(std::vector<std::string> args) {
  // The parser gets an argv as main would, with the program's name in front of the options.
  args.insert(args.begin(), "brindlewick");
  // These pointers lead into the strings of args, which must not change or go away before the
  // parser returns.
  std::vector<const char*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  return app::parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A record nested `depth` objects deep: {"a":{"a":...1...}}.
std::string nestedRecord(int depth) {
  // Written without spaces, as json::dump() writes it, so the text can be compared with a dump
  // directly. Depth 2 gives {"a":{"a":1}}.
  std::string text;
  for (int k = 0; k < depth; ++k) text += "{\"a\":";
  text += "1";
  return text + std::string(static_cast<size_t>(depth), '}');
}

// One accepted command line and the expectations on its result; the loop checks separately that no
// error was reported.
struct GoodOptions {
  std::vector<std::string> args;
  std::function<void(const app::CommandLine&)> check;
};

// Covers both spellings of a value, "--name value" and "--name=value", and the defaults when
// nothing is given.
TEST(CommandLine, EveryOptionLandsWhereTheGameReadsIt) {
  const GoodOptions cases[] = {
      {{},
       [](const app::CommandLine& cl) {
         EXPECT_FALSE(cl.platform.headless);
         EXPECT_FALSE(cl.platform.driver);
         EXPECT_FALSE(cl.scene);
         EXPECT_FALSE(cl.locations.resourceDir);
       }},
      {{"--headless"},
       [](const app::CommandLine& cl) {
         EXPECT_TRUE(cl.platform.headless);
         EXPECT_FALSE(cl.platform.driver);
       }},
      {{"--driver"},
       [](const app::CommandLine& cl) {
         // --driver switches headless on by itself, without --headless on the line.
         EXPECT_TRUE(cl.platform.headless);
         EXPECT_TRUE(cl.platform.driver);
       }},
      {{"--data-dir", "/tmp/d", "--resources=/tmp/r"},
       [](const app::CommandLine& cl) {
         EXPECT_EQ(cl.locations.dataDir, "/tmp/d");
         // One option fills two fields, so both are checked; a change that sets just one of them
         // fails here.
         EXPECT_EQ(cl.locations.resourceDir, "/tmp/r");
         EXPECT_EQ(cl.platform.resourceDir, "/tmp/r");
       }},
      {{"--platform", "Win", "--language", "ru-RU", "--country", "RU"},
       [](const app::CommandLine& cl) {
         EXPECT_EQ(cl.device.platform, engine::Platform::Windows);
         EXPECT_EQ(cl.device.language, "ru-RU");
         EXPECT_EQ(cl.device.country, "RU");
       }},
      {{"--platform=iOS"},
       [](const app::CommandLine& cl) { EXPECT_EQ(cl.device.platform, engine::Platform::IOS); }},
      {{"--seed", "42", "--epoch", "1700000000", "--window", "1280x720"},
       [](const app::CommandLine& cl) {
         EXPECT_EQ(cl.platform.seed, 42u);
         EXPECT_EQ(cl.platform.epoch, 1700000000);
         EXPECT_EQ(cl.platform.pixelWidth, 1280);
         EXPECT_EQ(cl.platform.pixelHeight, 720);
       }},
      {{"--scene", "game", "--params", R"({"level": 3})"},
       [](const app::CommandLine& cl) {
         EXPECT_EQ(cl.scene, "game");
         EXPECT_EQ(cl.params, (json{{"level", 3}}));
       }},
      // The limits themselves are still taken.
      {{"--scene", "game", "--params", nestedRecord(64), "--window", "16384x16384"},
       [](const app::CommandLine& cl) {
         EXPECT_TRUE(cl.error.empty()) << cl.error;
         // Comparing the dump shows that all 64 levels survived parsing, not merely that the
         // option was accepted.
         EXPECT_EQ(cl.params.dump(), nestedRecord(64));
         EXPECT_EQ(cl.platform.pixelWidth, 16384);
       }},
      {{"--style", "12"}, [](const app::CommandLine& cl) { EXPECT_EQ(cl.style, 12); }},
      {{"--help"}, [](const app::CommandLine& cl) { EXPECT_TRUE(cl.help); }},
  };
  for (const auto& c : cases) {
    // Names the failing row by its arguments, as the checks themselves sit in lambdas shared by
    // one loop.
    std::string joined;
    for (const auto& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    auto cl = parse(c.args);
    EXPECT_EQ(cl.error, "");
    c.check(cl);
  }
}

// One refused command line. Matching just the start of the message leaves its ending, such as a
// list of permitted names, free to change.
struct BadOption {
  std::vector<std::string> args;
  const char* error;  // the start of the message
};

// Several rows sit one step past a limit that the test above accepts: 16385 against 16384 for the
// window, 65 against 64 for nesting. The --params rows also pass --scene, because without it the
// complaint would be about the missing scene, which has a row of its own.
TEST(CommandLine, MalformedOptionsAreNamed) {
  const BadOption cases[] = {
      {{"--bogus"}, "--bogus: unknown option"},
      {{"game"}, "game: unknown option"},
      {{"--headless=yes"}, "--headless: takes no value"},
      {{"--seed"}, "--seed: needs a value"},
      {{"--seed", "-1"}, "--seed: needs a whole number"},
      {{"--seed", "12abc"}, "--seed: needs a whole number"},
      {{"--epoch", "soon"}, "--epoch: needs whole seconds"},
      {{"--window", "1280"}, "--window: needs WxH"},
      {{"--window", "0x768"}, "--window: needs WxH"},
      {{"--window", "1280x-1"}, "--window: needs WxH"},
      {{"--window", "16385x768"}, "--window: needs WxH"},  // no frame that large
      {{"--window", "1366x100000"}, "--window: needs WxH"},
      {{"--style", "0"}, "--style: needs a style from 1 to 15"},
      {{"--style", "16"}, "--style: needs a style from 1 to 15"},
      {{"--platform", "Amiga"}, "--platform: needs one of"},
      {{"--platform", "windows"}, "--platform: needs one of"},
      {{"--data-dir="}, "--data-dir: needs a folder"},
      {{"--scene", "game", "--params", "[1, 2]"}, "--params: needs a JSON object"},
      {{"--scene", "game", "--params", "{level"}, "--params: needs a JSON object"},
      {{"--params", "{}"}, "--params: needs --scene"},
      {{"--scene", "game", "--params", nestedRecord(65)}, "--params: nests deeper than 64"},
      {{"--scene", "game", "--params", nestedRecord(10000)}, "--params: nests deeper than 64"},
      {{"--bogus", "--seed", "x"}, "--bogus"},  // the first problem is the one told
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto cl = parse(c.args);
    // The actual message is printed on failure, since starts_with by itself reports just false.
    EXPECT_TRUE(cl.error.starts_with(c.error)) << cl.error;
  }
}

// ---- The real binary

struct GameRun {
  // Stays -1 when the command did not exit normally, so it cannot be mistaken for a real exit
  // code, which is 0 to 255.
  int exitCode = -1;
  std::string out, err;
  // The driver's answers, one JSON value per line.
  std::vector<json> answers() const {
    // Each line must be JSON: json::parse throws on anything else, so stray text on standard
    // output fails the test that asks for the answers.
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(json::parse(line));
    }
    return lines;
  }
};

// Quotes an argument for a POSIX shell. Nothing is special inside single quotes except the quote
// itself, which is written by closing, escaping and reopening: it's becomes 'it'\''s'. JSON
// parameters and paths with spaces pass through unchanged.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that cannot be opened reads as an empty string, so callers that depend on the content
// must check for that.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `environment` ("NAME=value ...") goes before the program on the shell line.
GameRun runGame(const std::vector<std::string>& args, const std::string& input,
                const std::string& environment = "") {
  brind_test::TempDir io;
  std::ofstream(io / "in.txt") << input;
  std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + environment + " " +
                        quoted(std::string(BRIND_BINARY_DIR) + "/src/main/brindlewick");
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " < " + quoted((io / "in.txt").string()) + " > " + quoted((io / "out.txt").string()) +
             " 2> " + quoted((io / "err.txt").string());
  GameRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(io / "out.txt");
  run.err = readFile(io / "err.txt");
  return run;
}

// The epoch and seed are fixed so that runs start from the same values. The caller supplies both
// folders, which keeps a test away from the player's own data.
std::vector<std::string> driverArgs(const std::filesystem::path& data,
                                    const std::filesystem::path& resources) {
  return {"--headless",       "--driver", "--data-dir", data.string(), "--resources",
          resources.string(), "--epoch",  "1700000000", "--seed",      "7"};
}

// Whether any node of a dumped tree satisfies `test`.
bool anyNode(const json& node, const std::function<bool(const json&)>& test) {
  // The node itself is tested before its children, and the search stops at the first match. A node
  // without "children" counts as a leaf.
  if (test(node)) return true;
  for (const auto& child : node.value("children", json::array())) {
    if (anyNode(child, test)) return true;
  }
  return false;
}

// Looks at the game on both sides of the change of scene: at 6100 ms the intro is still running,
// and 200 ms later the menu must have taken over.
TEST(Binary, TheIntroHandsOverToTheMenuThroughTheDriver) {
  brind_test::GameInstall install;
  const GameRun run = runGame(driverArgs(install.data, install.resources),
                              "advance 6100\ndump\nadvance 200\ndump\nquit\n");
  // Checked before the answers are parsed, so that a failed start shows its error text and not a
  // JSON exception.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto answers = run.answers();
  // Five commands give five answers in the same order, so the two dumps are at 1 and 3, after the
  // advance before each.
  ASSERT_EQ(answers.size(), 5u) << run.out;
  EXPECT_EQ(answers[1]["app"]["scene"], "main");
  const json& menu = answers[3];
  EXPECT_EQ(menu["app"]["scene"], "menu");
  // value() with a default lets nodes that have no "name" be passed over; operator[] on a const
  // object requires the key to exist.
  EXPECT_TRUE(anyNode(menu["root"],
                      [](const json& node) { return node.value("name", "") == "start-game"; }));
  EXPECT_TRUE(anyNode(menu["root"], [](const json& node) {
    return node.value("file", "") == "images/bg1@2x.jpg";
  }));
  // The logo group is gone with the intro.
  EXPECT_FALSE(
      anyNode(menu["root"], [](const json& node) { return node.value("name", "") == "logo"; }));
  // A normal run leaves a save behind. The test without the word list expects the opposite.
  EXPECT_TRUE(std::filesystem::exists(install.savedata()));
}

TEST(Binary, AnUprightWindowShowsTheTurnMessageAndTheDriverSeesTheGameStandStill) {
  brind_test::GameInstall install;
  auto args = driverArgs(install.data, install.resources);
  args.insert(args.end(), {"--window", "390x844", "--language", "en"});
  const GameRun run = runGame(args, "advance 6100\ndump\nresume\nadvance 6100\ndump\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto answers = run.answers();
  ASSERT_EQ(answers.size(), 6u) << run.out;
  for (const size_t dump : {1u, 4u}) {
    SCOPED_TRACE(dump);
    EXPECT_EQ(answers[dump]["time"], 0) << "no time passes, a resume or not";
    EXPECT_EQ(answers[dump]["app"]["scene"], "main") << "the intro waits";
    EXPECT_TRUE(anyNode(answers[dump]["root"], [](const json& node) {
      return node.value("text", "") == "Turn your device";
    }));
  }
}

TEST(Binary, RunsOnTheResourcesTheBuildLaysOut) {
  const std::filesystem::path resources = BRIND_RESOURCE_DIR;
  // Both files come from the build, so a tree where they have not been made yet skips the test and
  // does not fail it.
  if (!std::filesystem::exists(resources / "words.db") ||
      !std::filesystem::exists(resources / "config" / "services.ini")) {
    GTEST_SKIP() << "the build has not laid out words.db and config/services.ini yet";
  }
  brind_test::TempDir data;
  // 6300 ms in one step, the same total as the 6100 and 200 of the intro test, so the menu is
  // expected here too.
  const GameRun run = runGame(driverArgs(data.path(), resources), "advance 6300\ndump\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto answers = run.answers();
  // Guards the access to answers[1], the dump; the exact count is left to other tests.
  ASSERT_GE(answers.size(), 2u) << run.out;
  EXPECT_EQ(answers[1]["app"]["scene"], "menu");
}

TEST(Binary, WithoutTheWordListItAlertsAndExitsWithoutTouchingSettings) {
  brind_test::GameInstall install;
  // The install is complete up to this point, so the missing word list is the one thing that can
  // stop the start.
  std::filesystem::remove(install.wordsDb());
  const GameRun run = runGame(driverArgs(install.data, install.resources), "advance 100\nquit\n");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("The word list is missing or damaged: " + install.wordsDb().string()),
            std::string::npos)
      << run.err;
  // The start must fail before a save is created, otherwise a broken install would leave one
  // behind.
  EXPECT_FALSE(std::filesystem::exists(install.savedata()));
}

// Without usable fonts every stone would be blank: the game names the file
// and stops before it writes anything, as for the word list.
TEST(Binary, WithoutUsableFontsItAlertsNamingTheFileAndExits) {
  const struct {
    const char* label;
    const char* faces;  // faces.txt; null: none
    const char* named;  // the file the alert names, in fonts/
  } cases[] = {
      {"no face list", nullptr, "faces.txt"},
      {"a face's file missing", "Neucha=Neucha-Regular.ttf\nPTSansCaptionBold=gone.ttf\n",
       "gone.ttf"},
      {"a damaged font", "Neucha=broken.ttf\nPTSansCaptionBold=Neucha-Regular.ttf\n", "broken.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    brind_test::GameInstall install;
    const auto fonts = install.resources / "fonts";
    std::filesystem::remove(fonts);
    std::filesystem::create_directory(fonts);
    std::filesystem::copy_file(
        std::filesystem::path(BRIND_RESOURCE_DIR) / "fonts" / "Neucha-Regular.ttf",
        fonts / "Neucha-Regular.ttf");
    std::ofstream(fonts / "broken.ttf") << "not a font at all";
    if (c.faces) std::ofstream(fonts / "faces.txt") << c.faces;
    const GameRun run = runGame(driverArgs(install.data, install.resources), "advance 100\nquit\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.err.find("The game's fonts are missing or damaged: " + (fonts / c.named).string()),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(install.savedata()));
  }
}

TEST(Binary, ACacheFolderThatCannotBeMadeIsNamedInItsOwnAlert) {
  brind_test::GameInstall install;
  std::ofstream(install.data / "caches") << "a file where the cache folder goes";
  const GameRun run = runGame(driverArgs(install.data, install.resources), "quit\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(
      run.err.find("The game's cache folder cannot be made: " + (install.data / "caches").string()),
      std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("saved game"), std::string::npos) << run.err;
}

// Each row breaks the place of the save in a different way, and the alert must name the path that
// is in the way: the data folder in one case, the database in the other.
TEST(Binary, WhereNoSaveCanBeMadeItAlertsNamingThePath) {
  // make spoils a fresh install and named returns the path expected in the alert. Plain function
  // pointers are enough, as the lambdas capture nothing.
  struct Case {
    const char* label;
    void (*make)(const brind_test::GameInstall&);
    std::filesystem::path (*named)(const brind_test::GameInstall&);
  };
  const Case cases[] = {
      {"the data folder is a file",
       [](const brind_test::GameInstall& i) {
         // The folder has to go first, since a file cannot be created under a name that a folder
         // holds.
         std::filesystem::remove_all(i.data);
         std::ofstream(i.data) << "a file";
       },
       [](const brind_test::GameInstall& i) { return i.data; }},
      {"savedata.db is a folder",
       [](const brind_test::GameInstall& i) { std::filesystem::create_directory(i.savedata()); },
       [](const brind_test::GameInstall& i) { return i.savedata(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new install for each row keeps the damage of one from reaching the next.
    brind_test::GameInstall install;
    c.make(install);
    const GameRun run = runGame(driverArgs(install.data, install.resources), "advance 100\nquit\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(
        run.err.find("The saved game cannot be opened or created: " + c.named(install).string()),
        std::string::npos)
        << run.err;
  }
}

// What docs/automation.md says: its options table and its example command lines.
struct AutomationDoc {
  std::vector<std::string> options;                // "--window WxH", as in the first column
  std::vector<std::vector<std::string>> examples;  // arguments after "brindlewick"
};

// Reads the guide line by line, relying on its layout: a "## Options" heading, table rows that
// open with a code span, and examples indented by four spaces.
AutomationDoc readAutomationDoc() {
  AutomationDoc doc;
  std::istringstream in(readFile(std::filesystem::path(BRIND_SOURCE_DIR) / "docs/automation.md"));
  bool inOptions = false;
  for (std::string line; std::getline(in, line);) {
    // Any other "## " heading switches the flag off again, so tables in later sections are not
    // taken for options.
    if (line.starts_with("## ")) inOptions = line == "## Options";
    if (inOptions && line.starts_with("| `--")) {
      // The name starts at index 3, after the bar, the space and the backtick. In "| `--seed N` |"
      // the closing backtick is at 11, so 8 characters are taken: "--seed N".
      const size_t end = line.find('`', 3);
      doc.options.push_back(line.substr(3, end - 3));
    }
    if (line.starts_with("    brindlewick ")) {
      // Splits at whitespace and knows nothing of shell quotes, so an example in the guide cannot
      // use an argument with spaces in it.
      std::istringstream words(line);
      std::vector<std::string> args;
      for (std::string word; words >> word;) args.push_back(word);
      // The first word is the program's name, present because the line was matched by it; runGame
      // puts the real path in its place.
      doc.examples.emplace_back(args.begin() + 1, args.end());
    }
  }
  return doc;
}

TEST(Binary, TheAutomationGuideNamesTheBinarysOwnOptions) {
  const AutomationDoc doc = readAutomationDoc();
  // A guide that is missing or laid out differently yields no options, and the loop below would
  // then pass without checking anything.
  ASSERT_FALSE(doc.options.empty());
  const std::string help = app::usage("brindlewick");
  for (const auto& option : doc.options) {
    // The option is searched for with its placeholder, so "--window WxH" must be written the same
    // way in the usage text.
    EXPECT_NE(help.find(option), std::string::npos) << option << " is not in the usage text";
  }
}

TEST(Binary, TheAutomationGuidesExampleRuns) {
  const std::filesystem::path resources = BRIND_RESOURCE_DIR;
  if (!std::filesystem::exists(resources / "words.db") ||
      !std::filesystem::exists(resources / "config" / "services.ini")) {
    GTEST_SKIP() << "the build has not laid out words.db and config/services.ini yet";
  }
  const AutomationDoc doc = readAutomationDoc();
  ASSERT_FALSE(doc.examples.empty());
  // Taken by value because the resources path is replaced in the copy.
  for (auto args : doc.examples) {
    // The example's resources are those of a release build; this build has its own.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--resources") args[i + 1] = resources.string();
    }
    // The player's folders are a scratch home.
    brind_test::TempDir home;
    // Under the XDG convention an empty variable counts as unset, so folders fall back to places
    // under HOME even if the machine running the test sets its own.
    const std::string environment =
        "HOME=" + quoted(home.path().string()) + " XDG_DATA_HOME= XDG_CACHE_HOME= XDG_CONFIG_HOME=";
    const GameRun run = runGame(args, "advance 6300\ndump\nquit\n", environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto answers = run.answers();
    // runGame adds no options, so the example itself must switch the driver on for these three
    // answers to appear.
    ASSERT_EQ(answers.size(), 3u) << run.out;
    EXPECT_EQ(answers[1]["app"]["scene"], "menu");
  }
}

// err may stand anywhere in standard error, unlike the prefix that BadOption holds.
struct RefusedRun {
  std::vector<std::string> args;
  const char* err;
};

// Checks that a refusal reaches the process's exit code and standard error, which the parser tests
// cannot show. Code 2 sets it apart from the 1 of a save that cannot be opened.
TEST(Binary, RefusesBadOptionsAndUnknownScenes) {
  const RefusedRun cases[] = {
      {{"--headless", "--window", "big"}, "usage:"},
      {{"--headless", "--window", "100000x100000"}, "usage:"},
      {{"--headless", "--scene", "relax", "--params", nestedRecord(10000)}, "usage:"},
      {{"--headless", "--scene", "nosuch"}, "no scene \"nosuch\"; there are: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // No commands are sent, so the program has to end by itself.
    const GameRun run = runGame(c.args, "");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
