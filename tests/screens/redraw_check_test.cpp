// SPDX-License-Identifier: GPL-3.0-or-later
// The real game played through the automation driver with --check-redraw:
// every frame is drawn only where it changed, as in a window, and six times a
// second it is compared with the same frame drawn whole. A scripted session
// passes the menu's views and windows, the level choice, a board with pairs,
// a wrong pair, their pop-ups and the end of the board; any pixel that differs
// fails.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/support/game_binary.h"

namespace {

using nlohmann::json;
using screens_test::centre;
namespace fs = std::filesystem;

// The game binary on a pair of pipes: one command out, one answer back.
class DriverSession {
 public:
  DriverSession(const std::vector<std::string>& args, const fs::path& errors) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipes");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], err}) close(fd);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  ~DriverSession() { finish(); }

  json send(const std::string& command) {
    if (!in_) return json();
    std::fprintf(in_, "%s\n", command.c_str());
    std::fflush(in_);
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) line += char(c);
    return json::parse(line, nullptr, false);
  }
  // Ends the session; the exit status.
  int finish() {
    if (!in_) return status_;
    send("quit");
    std::fclose(in_);
    std::fclose(out_);
    in_ = out_ = nullptr;
    waitpid(pid_, &status_, 0);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int status_ = -1;
};

void collect(const json& node, const std::function<bool(const json&)>& test,
             std::vector<json>& found) {
  if (node.value("visible", true) == false) return;
  if (test(node)) found.push_back(node);
  for (const auto& child : node.value("children", json::array())) collect(child, test, found);
}

std::vector<json> nodes(const json& dump, const std::function<bool(const json&)>& test) {
  std::vector<json> found;
  collect(dump["root"], test, found);
  return found;
}

class Play {
 public:
  explicit Play(DriverSession& session) : s_(session) {}

  json dump() { return s_.send("dump"); }
  void advance(int ms) { s_.send("advance " + std::to_string(ms)); }
  // Taps the named object's middle; false when it is not on screen.
  bool tap(const std::string& name, int thenMs = 1200) {
    auto found = nodes(dump(), [&](const json& n) { return n.value("name", "") == name; });
    if (found.empty()) return false;
    s_.send("tap " + centre(found.front()));
    advance(thenMs);
    return true;
  }
  std::string scene() { return dump()["app"].value("scene", ""); }

  // Active tiles of the board in the dump.
  static std::vector<json> tiles(const json& dump) {
    return nodes(dump, [](const json& n) {
      return n.value("name", "").starts_with("tile-") && n.contains("fields") &&
             n["fields"].value("active", 0) == 1;
    });
  }
  static bool share(const json& a, const json& b) {
    for (const auto& x : a["fields"]["categories"]) {
      for (const auto& y : b["fields"]["categories"]) {
        if (x == y) return true;
      }
    }
    return false;
  }
  // Taps two tiles that pair (or, when `wrong`, two that do not); false when
  // there are none.
  bool tapTiles(bool wrong) {
    const auto active = tiles(dump());
    for (size_t i = 0; i < active.size(); ++i) {
      for (size_t j = i + 1; j < active.size(); ++j) {
        if (share(active[i], active[j]) == wrong) continue;
        s_.send("tap " + centre(active[i]));
        advance(300);
        s_.send("tap " + centre(active[j]));
        advance(1200);
        return true;
      }
    }
    return false;
  }

 private:
  DriverSession& s_;
};

// Each test plays its part of the game from a fresh start to the menu; the
// game's own summary on stderr tells how many frames were compared and how
// many differed.
class RedrawCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("redraw-" + std::string(test->name()) + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    session_ = std::make_unique<DriverSession>(
        std::vector<std::string>{std::string(BRIND_BINARY_DIR) + "/src/main/brindlewick",
                                 "--driver", "--check-redraw", "--resources", BRIND_RESOURCE_DIR,
                                 "--data-dir", (dir_ / "data").string(), "--seed", "5", "--epoch",
                                 "1700000000"},
        errors());
    play_ = std::make_unique<Play>(*session_);
    play_->advance(9000);  // the intro, then the menu with its falling flowers
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path errors() const { return dir_ / "stderr.txt"; }
  Play& play() { return *play_; }

  // Ends the session and checks its summary: at least `frames` compared, none differed.
  void expectNoFrameDiffered(unsigned long long frames) {
    EXPECT_EQ(session_->finish(), 0);
    std::ifstream in(errors());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t summary = text.rfind("redraw check: ");
    ASSERT_NE(summary, std::string::npos) << text;
    unsigned long long compared = 0, differed = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str() + summary, "redraw check: %llu frames compared, %llu differed",
                    &compared, &differed),
        2)
        << text;
    EXPECT_GT(compared, frames);
    EXPECT_EQ(differed, 0u) << text;
  }

 private:
  fs::path dir_;
  std::unique_ptr<DriverSession> session_;
  std::unique_ptr<Play> play_;
};

TEST_F(RedrawCheck, TheMenuAndItsWindowsDrawTheSamePixelsAsWholeRedraws) {
  ASSERT_EQ(play().scene(), "menu");
  // The settings window: a sound switch, another background, closed again.
  EXPECT_TRUE(play().tap("settings"));
  EXPECT_TRUE(play().tap("sound-switch", 600));
  EXPECT_TRUE(play().tap("bg-area-7", 600));
  EXPECT_TRUE(play().tap("close-area"));
  // The About window and the promotional-code window.
  EXPECT_TRUE(play().tap("info"));
  EXPECT_TRUE(play().tap("close-area"));
  EXPECT_TRUE(play().tap("promo-code"));
  EXPECT_TRUE(play().tap("promo-close"));
  expectNoFrameDiffered(100);
}

TEST_F(RedrawCheck, ALevelChoiceAndAPlayedBoardDrawTheSamePixelsAsWholeRedraws) {
  ASSERT_EQ(play().scene(), "menu");
  // Game type, level choice, the loading window, the first board.
  EXPECT_TRUE(play().tap("start-game"));
  EXPECT_TRUE(play().tap("game"));
  EXPECT_TRUE(play().tap("level-1", 4000));
  ASSERT_EQ(play().scene(), "game");

  EXPECT_TRUE(play().tapTiles(true)) << "a wrong pair";
  play().advance(800);
  int pairs = 0;
  while (play().scene() == "game" && pairs < 40 && play().tapTiles(false)) ++pairs;
  // A careless pair may strand the last words ("No more pairs!"): either
  // way the board ends with its window.
  EXPECT_GE(pairs, 10);
  play().advance(4000);  // what follows the board: its result or the next board
  expectNoFrameDiffered(200);
}

}  // namespace
