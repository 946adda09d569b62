// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/support/game_session.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace server_test {

using nlohmann::json;

GameSession::GameSession(const Launch& launch) : errorFile_(launch.data / "game.log") {
  std::filesystem::create_directories(launch.data);
  std::vector<std::string> args{std::string(BRIND_BINARY_DIR) + "/src/main/brindlewick",
                                "--driver",
                                "--data-dir",
                                launch.data.string(),
                                "--resources",
                                BRIND_RESOURCE_DIR,
                                "--epoch",
                                std::to_string(launch.epoch),
                                "--seed",
                                "7",
                                "--language",
                                "en",
                                "--country",
                                launch.country};
  args.insert(args.end(), launch.extra.begin(), launch.extra.end());
  std::map<std::string, std::string> environment{{"BRIND_GATEWAY_URL", launch.serverUrl},
                                                 {"BRIND_ADCONFIG_URL", launch.serverUrl},
                                                 {"BRIND_PUSH_TOKEN", "fcm-end-to-end-0123456789"},
                                                 {"SDL_VIDEODRIVER", "dummy"},
                                                 {"SDL_AUDIODRIVER", "dummy"}};
  environment.insert(launch.environment.begin(), launch.environment.end());
  game_ = std::make_unique<ChildProcess>(args, environment, errorFile_);
}

GameSession::~GameSession() {
  if (game_) quit();
}

json GameSession::command(const std::string& line) {
  game_->writeLine(line);
  const auto answer = game_->readLine(std::chrono::seconds(60));
  if (!answer) throw std::runtime_error("the game did not answer " + line + ": " + errors());
  return json::parse(*answer);
}

bool GameSession::advanceUntil(const std::function<bool()>& done, int stepMs) {
  // The limit is in real time, while stepMs counts game time, so the two run at different speeds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    command("advance " + std::to_string(stepMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more check, as the last advance may have brought the condition about just as the time ran
  // out.
  return done();
}

bool GameSession::advanceUntilShown(const std::string& name) {
  // A scene that is still changing swallows every touch.
  return advanceUntil(
      [&] {
        const json state = dump();
        return !state["app"].value("changing", false) && findNode(state["root"], name);
      },
      100);
}

bool GameSession::tap(const std::string& name) {
  // Keeps a copy of the tree, because the node found below is a pointer into it.
  const json root = dump()["root"];
  const json* node = findNode(root, name);
  if (!node) return false;
  const auto& b = (*node)["bounds"];
  std::ostringstream line;
  // Entries 0 and 2 are opposite edges, and so are 1 and 3. Bounds of 100, 40, 300, 80 give "tap
  // 200 60".
  line << "tap " << (b[0].get<double>() + b[2].get<double>()) / 2 << ' '
       << (b[1].get<double>() + b[3].get<double>()) / 2;
  return command(line.str()).value("ok", false);
}

std::string GameSession::errors() const {
  std::ifstream in(errorFile_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int GameSession::quit() {
  game_->writeLine("quit");
  // Takes one line, or the end of the output, before waiting; what it says does not matter.
  game_->readLine(std::chrono::seconds(30));
  const int status = game_->wait();
  // Without the reset the destructor would try to quit a second time.
  game_.reset();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const json* findNode(const json& node, const std::string& name) {
  // A parent is tested before its children, and the children in order, so the first match in depth
  // wins. The pointer is valid as long as the caller's tree.
  if (node.value("name", "") == name) return &node;
  if (const auto it = node.find("children"); it != node.end()) {
    for (const auto& child : *it) {
      if (const json* found = findNode(child, name)) return found;
    }
  }
  return nullptr;
}

std::optional<std::string> readValue(const std::filesystem::path& file, const std::string& sql) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The game may be writing to the same file, so a locked database is retried for up to two
    // seconds.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  // SQLite can hand back a handle even when opening fails, so it is closed on both paths.
  sqlite3_close_v2(db);
  return value;
}

}  // namespace server_test
