// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/settings_location.h"

namespace server {

namespace fs = std::filesystem;

std::vector<fs::path> servicesFileCandidates(const fs::path& binary, const fs::path& systemFile) {
  std::error_code ignored;
  const fs::path folder = fs::absolute(binary, ignored).parent_path();
  const fs::path inResources = fs::path("config") / "services.ini";
  std::vector<fs::path> candidates;
  // The build lays the game's resources out in build/<preset>/resources; an
  // install puts the server beside the game, in <prefix>/bin.
  for (const fs::path& resources : {folder / ".." / "resources", folder / ".." / ".." / "resources",
                                    folder / ".." / "share" / "brindlewick"}) {
    candidates.push_back((resources / inResources).lexically_normal());
  }
  candidates.push_back(systemFile);
  return candidates;
}

std::variant<fs::path, std::string> findServicesFile(const fs::path& given, const fs::path& binary,
                                                     const fs::path& systemFile) {
  std::error_code error;
  if (!given.empty()) {
    const fs::path file = fs::absolute(given, error).lexically_normal();
    if (fs::is_regular_file(file, error)) return file;
    return "the service settings file " + file.string() + " does not exist";
  }
  const auto candidates = servicesFileCandidates(binary, systemFile);
  for (const fs::path& file : candidates) {
    if (fs::is_regular_file(file, error)) return file;
  }
  std::string message = "no service settings file at ";
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) message += i + 1 == candidates.size() ? " or " : ", ";
    message += candidates[i].string();
  }
  return message + " (name one with --config FILE)";
}

}  // namespace server
