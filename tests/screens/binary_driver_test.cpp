// The campaign screen in the real game binary, played through the automation
// driver: the tiles are found in the dump by their fields and tapped.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sqlite_util.h"
#include "screens/support/screen_fixture.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A resource folder of the built pictures, sounds and fonts with a word list
// of exactly 28 words.
class Install {
 public:
  Install() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("screens-" + std::string(test->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(resources());
    for (const char* folder : {"images", "sounds", "fonts", "config", "modules"}) {
      const fs::path built = fs::path(BRIND_RESOURCE_DIR) / folder;
      if (fs::exists(built)) fs::create_directory_symlink(built, resources() / folder);
    }
    writeWords(resources() / "words.db");
  }
  ~Install() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path resources() const { return root_ / "resources"; }
  fs::path data(int run) const { return root_ / ("data" + std::to_string(run)); }
  fs::path io() const { return root_; }

 private:
  static void writeWords(const fs::path& file) {
    auto db = app::sqlite::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    app::sqlite::exec(db.get(),
                      "CREATE TABLE categories (id INTEGER, name_ru TEXT, name_en TEXT);"
                      "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
                      "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);");
    screens_test::exactBoardWords().writeTo(db.get());
  }
  fs::path root_;
};

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the binary on a fresh data folder with `commands`; one answer per line.
std::vector<json> play(const Install& install, int run, const std::string& commands) {
  const fs::path in = install.io() / ("in" + std::to_string(run));
  const fs::path out = install.io() / ("out" + std::to_string(run));
  std::ofstream(in) << commands << "quit\n";
  std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                        quoted(std::string(BRIND_BINARY_DIR) + "/src/app/brindlewick");
  for (const std::string& arg :
       {std::string("--headless"), std::string("--driver"), std::string("--scene"),
        std::string("game"), std::string("--params"), std::string(R"({"level":7})"),
        std::string("--resources"), install.resources().string(), std::string("--data-dir"),
        install.data(run).string(), std::string("--seed"), std::string("11"),
        std::string("--epoch"), std::string("1700000000")}) {
    command += " " + quoted(arg);
  }
  command += " < " + quoted(in.string()) + " > " + quoted(out.string()) + " 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::vector<json> answers;
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  return answers;
}

void collect(const json& node, const std::function<bool(const json&)>& test,
             std::vector<json>& found) {
  if (test(node)) found.push_back(node);
  for (const auto& child : node.value("children", json::array())) collect(child, test, found);
}

std::vector<json> nodes(const json& dump, const std::function<bool(const json&)>& test) {
  std::vector<json> found;
  collect(dump["root"], test, found);
  return found;
}

json named(const json& dump, const std::string& name) {
  const auto found = nodes(dump, [&](const json& n) { return n.value("name", "") == name; });
  return found.empty() ? json() : found.front();
}

std::string centre(const json& node) {
  const auto& b = node["bounds"];
  std::ostringstream at;
  at << (b[0].get<double>() + b[2].get<double>()) / 2 << ' '
     << (b[1].get<double>() + b[3].get<double>()) / 2;
  return at.str();
}

TEST(CampaignThroughTheBinary, TilesAreFoundTappedAndReadFromTheDump) {
  Install install;
  const std::string intro = "advance 6400\n";
  const auto first = play(install, 1, intro + "dump\n");
  ASSERT_GE(first.size(), 2u);
  const json& board = first[1];
  ASSERT_EQ(board["app"]["scene"], "game");
  const auto tiles = nodes(board, [](const json& n) {
    return n.value("name", "").starts_with("tile-") && n.contains("fields");
  });
  ASSERT_EQ(tiles.size(), 28u);
  EXPECT_EQ(named(board, "clock")["text"], "∞");
  EXPECT_EQ(named(board, "lives")["fields"]["shows"], "life-5");
  EXPECT_EQ(named(board, "board-icon")["fields"]["shows"], "screen-x1");

  // A drawn pair, and a wrong pair from two other categories.
  auto byWord = [&](const std::string& word) {
    for (const auto& t : tiles) {
      if (t["fields"]["word"] == word) return t;
    }
    return json();
  };
  const json a = byWord("w3.1"), b = byWord("w3.2"), c = byWord("w4.1"), d = byWord("w5.1");
  ASSERT_EQ(a["fields"]["correct_cat"], b["fields"]["correct_cat"]);
  ASSERT_EQ(a["fields"]["categories"], json::array({3}));

  // The same seed and a fresh data folder give the same board again.
  const auto second =
      play(install, 2,
           intro + "tap " + centre(a) + "\ntap " + centre(b) + "\ntap " + centre(c) + "\ntap " +
               centre(d) + "\nadvance 100\ndump\n" + "advance 1000\ndump\ntap " +
               centre(named(board, "menu-button")) + "\nadvance 700\ndump\n");
  ASSERT_EQ(second.size(), 13u);
  const json& played = second[6];
  const std::string index = std::to_string(a["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["active"], 0);
  EXPECT_EQ(named(played, "tile-" + index)["fields"]["look"], "broken");
  const std::string wrong = std::to_string(c["fields"]["index"].get<int>());
  EXPECT_EQ(named(played, "tile-" + wrong)["fields"]["look"], "wrong");
  EXPECT_FALSE(nodes(played, [](const json& n) { return n.value("text", "") == "Cat 3"; }).empty())
      << "the pop-up names the category";

  EXPECT_EQ(named(second[8], "clock")["text"], "4:29");
  EXPECT_EQ(named(second[8], "lives")["fields"]["shows"], "life-4");
  EXPECT_EQ(second[11]["app"]["scene"], "menu");
}

}  // namespace
