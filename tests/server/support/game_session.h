// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real game binary, headless under the automation driver, pointed at a
// server by the same environment lines scripts/serve prints. Replies from the
// server come in real time while the game's clock only moves when told, so
// the helpers let game time pass in small steps until something holds.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/support/child_process.h"

namespace server_test {

struct Launch {
  std::filesystem::path data;
  std::string serverUrl;
  int64_t epoch = 1'700'000'000;
  std::string country = "DE";
  std::vector<std::string> extra;                  // e.g. --scene relax
  std::map<std::string, std::string> environment;  // added to the game's
};

class GameSession {
 public:
  explicit GameSession(const Launch& launch);
  ~GameSession();

  nlohmann::json command(const std::string& line);
  nlohmann::json dump() { return command("dump"); }
  // Lets game time pass in steps of `stepMs` (pausing in real time between
  // them, for replies to arrive) until `done` holds; false after 20 s.
  bool advanceUntil(const std::function<bool()>& done, int stepMs = 50);
  // Until the named object is on the stage and no scene change is under way.
  bool advanceUntilShown(const std::string& name);
  // Taps the middle of the named object; false when it is not on the stage.
  bool tap(const std::string& name);
  std::string errors() const;
  int quit();

 private:
  std::filesystem::path errorFile_;
  std::unique_ptr<ChildProcess> game_;
};

// The first node named `name` in a dump, or null.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& name);

// One value of a SQLite file read without changing it; nothing when the file,
// the table or the row is missing.
std::optional<std::string> readValue(const std::filesystem::path& file, const std::string& sql);

}  // namespace server_test
