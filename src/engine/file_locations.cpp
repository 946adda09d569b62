// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_locations.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: these need its types.
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>
#include <vector>

#include "engine/system_text.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFolderName = "brindlewick";
constexpr const char* kWindowsFolderName = "Brindlewick";

// An empty variable counts as unset, so HOME="" leads to the fallback home rather than to an empty
// path.
std::optional<std::string> environmentValue(const LocationSources& sources, const char* name) {
  if (!sources.environment) return std::nullopt;
  auto value = sources.environment(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

fs::path homeDir(const LocationSources& sources) {
  if (auto home = environmentValue(sources, "HOME")) return pathFromUtf8(*home);
  return sources.homeFallback;
}

// XDG base directories must be absolute; a relative value is to be ignored.
fs::path xdgDir(const LocationSources& sources, const char* variable,
                const fs::path& relativeToHome) {
  if (auto value = environmentValue(sources, variable); value && pathFromUtf8(*value).is_absolute())
    return pathFromUtf8(*value) / kFolderName;
  return homeDir(sources) / relativeToHome / kFolderName;
}

// The one folder of the Windows layout; a relative APPDATA is ignored as a
// relative XDG folder is.
fs::path windowsDataDir(const LocationSources& sources) {
  if (auto value = environmentValue(sources, "APPDATA");
      value && pathFromUtf8(*value).is_absolute())
    return pathFromUtf8(*value) / kWindowsFolderName;
  return sources.homeFallback / "AppData" / "Roaming" / kWindowsFolderName;
}

#ifdef _WIN32

// No mkdtemp: a random name, tried until one is free. create_directory
// fails on a name that exists, so no other process's folder is taken over;
// the system's temporary folder is the user's own.
fs::path makeTemporaryDir(const fs::path& systemTemp) {
  std::random_device random;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        systemTemp / ("brindlewick-" + std::to_string(random() % 100000000u));
    if (fs::create_directory(candidate, error)) return candidate;
    if (error) break;
  }
  if (!error) error = std::make_error_code(std::errc::file_exists);
  throw fs::filesystem_error("cannot create a temporary folder", systemTemp, error);
}

fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  fs::path path;
  if (SHGetKnownFolderPath(id, 0, nullptr, &folder) == S_OK) path = folder;
  CoTaskMemFree(folder);
  return path;
}

fs::path runningExecutable() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return fs::path(name.substr(0, length));
    name.resize(name.size() * 2);
  }
}

#else

fs::path makeTemporaryDir(const fs::path& systemTemp) {
  // mkdtemp picks a name no other process holds and makes it private (0700).
  std::string pattern = (systemTemp / "brindlewick-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a null
  // character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw fs::filesystem_error("cannot create a temporary folder", systemTemp,
                               std::error_code(errno, std::generic_category()));
  return fs::path(buffer.data());
}

fs::path passwdHome() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

#endif

}  // namespace

LocationSources LocationSources::system() {
  LocationSources sources;
  sources.environment = utf8Environment;
  std::error_code ignored;
  sources.systemTemp = fs::temp_directory_path(ignored);
#ifdef _WIN32
  sources.executable = runningExecutable();
  // The user's profile folder, from the system rather than the environment.
  sources.homeFallback = knownFolder(FOLDERID_Profile);
#else
  sources.executable = fs::read_symlink("/proc/self/exe", ignored);
  if (sources.systemTemp.empty()) sources.systemTemp = "/tmp";
  sources.homeFallback = passwdHome();
#endif
  return sources;
}

namespace {

template <typename Make>
void makeFolder(FolderError::Folder folder, Make make) {
  try {
    make();
  } catch (const fs::filesystem_error& e) {
    throw FolderError(folder, e);
  }
}

}  // namespace

FileLocations::FileLocations(const LocationOverrides& overrides, const LocationSources& sources) {
  resources_ = overrides.resourceDir ? fs::absolute(*overrides.resourceDir)
                                     : findResourceDir(sources.executable);
  if (overrides.dataDir || sources.layout == FolderLayout::Windows) {
    documents_ = overrides.dataDir ? fs::absolute(*overrides.dataDir) : windowsDataDir(sources);
    caches_ = documents_ / "caches";
  } else {
    documents_ = xdgDir(sources, "XDG_DATA_HOME", ".local/share");
    caches_ = xdgDir(sources, "XDG_CACHE_HOME", ".cache");
  }
  config_ = configDirFor(overrides, sources);
  makeFolder(FolderError::Folder::Documents, [&] { fs::create_directories(documents_); });
  makeFolder(FolderError::Folder::Caches, [&] { fs::create_directories(caches_); });
  makeFolder(FolderError::Folder::Temporary,
             [&] { temporary_ = makeTemporaryDir(sources.systemTemp); });
}

FileLocations::~FileLocations() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  fs::remove_all(temporary_, ignored);
}

const fs::path& FileLocations::dir(BaseDir base) const {
  switch (base) {
    case BaseDir::Resource:
      return resources_;
    case BaseDir::Documents:
      return documents_;
    case BaseDir::Caches:
      return caches_;
    case BaseDir::Temporary:
      return temporary_;
  }
  return resources_;
}

std::optional<fs::path> FileLocations::pathFor(std::string_view name, BaseDir base) const {
  return joinInside(dir(base), name);
}

fs::path configDirFor(const LocationOverrides& overrides, const LocationSources& sources) {
  if (overrides.dataDir) return fs::absolute(*overrides.dataDir) / "config";
  if (sources.layout == FolderLayout::Windows) return windowsDataDir(sources) / "config";
  return xdgDir(sources, "XDG_CONFIG_HOME", ".config");
}

fs::path findResourceDir(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  std::error_code ignored;
#ifdef _WIN32
  const auto candidates = {"resources", "../share/brindlewick", "../../resources", "../resources"};
#else
  const auto candidates = {"../share/brindlewick", "../../resources", "../resources"};
#endif
  for (const char* relative : candidates) {
    const fs::path candidate = fs::weakly_canonical(folder / relative, ignored);
    if (!ignored && fs::is_directory(candidate, ignored)) return candidate;
  }
  return fs::weakly_canonical(folder / ".." / "resources", ignored);
}

std::optional<fs::path> joinInside(const fs::path& base, std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path name(relative);
  if (name.is_absolute() || name.has_root_path()) return std::nullopt;
  // Whole components are compared: "a..b" passes, while "a/../b" is refused although it would stay
  // inside.
  for (const auto& part : name)
    if (part == "..") return std::nullopt;
  return base / name.lexically_normal();
}

}  // namespace engine
