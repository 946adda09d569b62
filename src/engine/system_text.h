// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the system hands over as text, as the game holds it: UTF-8. File
// names, the environment and the command line. A path made from UTF-8 and a
// path given back as UTF-8 are the same on every system; on Windows, where a
// path is UTF-16 and a plain char string means the machine's code page, a
// player named "Пётр" still finds his data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

// The environment variable `name` as UTF-8 (Windows keeps it as UTF-16);
// nothing when it is not set.
std::optional<std::string> utf8Environment(const char* name);

// The program's arguments as UTF-8: argv itself, except on Windows, where
// argv is in the code page and the UTF-16 command line is read instead.
std::vector<std::string> utf8Arguments(int argc, char** argv);

#ifdef _WIN32
std::string utf8FromWide(std::wstring_view text);
std::wstring wideFromUtf8(std::string_view text);
#endif

}  // namespace engine
