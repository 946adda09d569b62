// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real game binary driven headless through the automation driver, on a
// resource folder of the built pictures, sounds and fonts with a word list of
// exactly 28 words. Each run answers one JSON line per command.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace screens_test {

class Install {
 public:
  Install();
  ~Install();
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;
  std::filesystem::path resources() const { return root_ / "resources"; }
  // The data folder of run `run`; runs with the same number share it.
  std::filesystem::path data(int run) const { return root_ / ("data" + std::to_string(run)); }
  std::filesystem::path io() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Runs the binary on the data folder of `run` with `commands` (a final quit is
// added) and the game's own options `args`, with a fixed random seed and wall
// clock; one answer per command.
std::vector<nlohmann::json> play(const Install& install, int run, const std::string& commands,
                                 const std::vector<std::string>& args);

// The same run, for tests of how the game ends: its answers, its exit code
// and what it wrote on stderr.
struct Session {
  std::vector<nlohmann::json> answers;
  int exitCode = -1;
  std::string errors;
};
Session session(const Install& install, int run, const std::string& commands,
                const std::vector<std::string>& args);

// Every node of a dump that passes `test`, and the first named `name` (null when none).
std::vector<nlohmann::json> nodes(const nlohmann::json& dump,
                                  const std::function<bool(const nlohmann::json&)>& test);
nlohmann::json named(const nlohmann::json& dump, const std::string& name);
// The centre of a node's bounds as "x y", for a tap.
std::string centre(const nlohmann::json& node);

}  // namespace screens_test
