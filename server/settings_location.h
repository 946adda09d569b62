// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the server finds the service settings (the signing strings it shares
// with the game): the file given with --config, else the game's own beside
// this binary (the build's resources, or share/brindlewick of the prefix it
// is installed in), else /etc/brindlewick/services.ini.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace server {

// The places looked at for a server at `binary`, in order, without --config.
std::vector<std::filesystem::path> servicesFileCandidates(const std::filesystem::path& binary,
                                                          const std::filesystem::path& systemFile);

// The file to read: `given` when not empty, else the first candidate that
// exists. When there is none, the message says which absolute paths were
// looked at.
std::variant<std::filesystem::path, std::string> findServicesFile(
    const std::filesystem::path& given, const std::filesystem::path& binary,
    const std::filesystem::path& systemFile = "/etc/brindlewick/services.ini");

}  // namespace server
