// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/support/game_binary.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/sqlite_util.h"
#include "screens/support/screen_fixture.h"

namespace screens_test {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The file has to be new, since creating a table that exists fails. The tables come first because
// the rows are written into them.
void writeWords(const fs::path& file) {
  auto db = app::sqlite::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  app::sqlite::exec(db.get(),
                    "CREATE TABLE categories (id INTEGER, name_ru TEXT, name_en TEXT);"
                    "CREATE TABLE word_links (id INTEGER, word INTEGER, category INTEGER);"
                    "CREATE TABLE words (id INTEGER, word_ru TEXT, word_en TEXT);");
  exactBoardWords().writeTo(db.get());
}

// Inside single quotes the shell takes everything literally except the quote itself, which is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Depth first, a parent before its children, so the first match is the first in tree order. Hidden
// objects are searched too.
void collect(const json& node, const std::function<bool(const json&)>& test,
             std::vector<json>& found) {
  if (test(node)) found.push_back(node);
  for (const auto& child : node.value("children", json::array())) collect(child, test, found);
}

}  // namespace

Install::Install() {
  // There is a current test only while one runs, so an Install has to be built inside a test body.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() /
          ("screens-" + std::string(test->name()) + "-" + std::to_string(getpid()));
  // The name is made of the test and the process, so two Installs in one test share a directory,
  // and building the second wipes the first. They may follow each other but not overlap.
  fs::remove_all(root_);
  fs::create_directories(resources());
  for (const char* folder : {"images", "sounds", "fonts", "config", "modules"}) {
    const fs::path built = fs::path(BRIND_RESOURCE_DIR) / folder;
    // Linked rather than copied; the word database is the one resource written here.
    if (fs::exists(built)) fs::create_directory_symlink(built, resources() / folder);
  }
  writeWords(resources() / "words.db");
}

Install::~Install() {
  std::error_code ignored;
  // The form with an error code does not throw, which a destructor must not do. Links are removed
  // as links, and the built folders behind them stay.
  fs::remove_all(root_, ignored);
}

Session session(const Install& install, int run, const std::string& commands,
                const std::vector<std::string>& args) {
  const fs::path in = install.io() / ("in" + std::to_string(run));
  const fs::path out = install.io() / ("out" + std::to_string(run));
  const fs::path err = install.io() / ("err" + std::to_string(run));
  std::ofstream(in) << commands << "quit\n";
  std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                        quoted(std::string(BRIND_BINARY_DIR) + "/src/main/brindlewick");
  std::vector<std::string> all = {"--headless",  "--driver",
                                  "--resources", install.resources().string(),
                                  "--data-dir",  install.data(run).string(),
                                  "--seed",      "11",
                                  "--epoch",     "1700000000"};
  all.insert(all.end(), args.begin(), args.end());
  for (const auto& arg : all) command += " " + quoted(arg);
  command +=
      " < " + quoted(in.string()) + " > " + quoted(out.string()) + " 2> " + quoted(err.string());
  const int status = std::system(command.c_str());
  Session result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) result.answers.push_back(json::parse(line));
  std::ifstream errors(err);
  result.errors.assign(std::istreambuf_iterator<char>(errors), {});
  return result;
}

std::vector<json> play(const Install& install, int run, const std::string& commands,
                       const std::vector<std::string>& args) {
  Session result = session(install, run, commands, args);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return std::move(result.answers);
}

std::vector<json> nodes(const json& dump, const std::function<bool(const json&)>& test) {
  std::vector<json> found;
  collect(dump["root"], test, found);
  return found;
}

// A null value when nothing has that name, otherwise the first in tree order.
json named(const json& dump, const std::string& name) {
  const auto found = nodes(dump, [&](const json& n) { return n.value("name", "") == name; });
  return found.empty() ? json() : found.front();
}

// Bounds hold the left, top, right and bottom edges: 10, 20, 30, 60 give "20 40", ready to follow
// the word tap.
std::string centre(const json& node) {
  const auto& b = node["bounds"];
  std::ostringstream at;
  at << (b[0].get<double>() + b[2].get<double>()) / 2 << ' '
     << (b[1].get<double>() + b[3].get<double>()) / 2;
  return at.str();
}

}  // namespace screens_test
