#include "engine/file_locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFolderName = "brindlewick";

std::optional<std::string> environmentValue(const LocationSources& sources, const char* name) {
  if (!sources.environment) return std::nullopt;
  auto value = sources.environment(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

fs::path homeDir(const LocationSources& sources) {
  if (auto home = environmentValue(sources, "HOME")) return *home;
  return sources.homeFallback;
}

// XDG base directories must be absolute; a relative value is to be ignored.
fs::path xdgDir(const LocationSources& sources, const char* variable,
                const fs::path& relativeToHome) {
  if (auto value = environmentValue(sources, variable); value && fs::path(*value).is_absolute())
    return fs::path(*value) / kFolderName;
  return homeDir(sources) / relativeToHome / kFolderName;
}

fs::path makeTemporaryDir(const fs::path& systemTemp) {
  // mkdtemp picks a name no other process holds and makes it private (0700).
  std::string pattern = (systemTemp / "brindlewick-XXXXXX").string();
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

}  // namespace

LocationSources LocationSources::system() {
  LocationSources sources;
  sources.environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
  std::error_code ignored;
  sources.executable = fs::read_symlink("/proc/self/exe", ignored);
  sources.systemTemp = fs::temp_directory_path(ignored);
  if (sources.systemTemp.empty()) sources.systemTemp = "/tmp";
  sources.homeFallback = passwdHome();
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
  if (overrides.dataDir) {
    documents_ = fs::absolute(*overrides.dataDir);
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
  return xdgDir(sources, "XDG_CONFIG_HOME", ".config");
}

fs::path findResourceDir(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  std::error_code ignored;
  for (const char* relative : {"../share/brindlewick", "../../resources", "../resources"}) {
    const fs::path candidate = fs::weakly_canonical(folder / relative, ignored);
    if (!ignored && fs::is_directory(candidate, ignored)) return candidate;
  }
  return fs::weakly_canonical(folder / ".." / "resources", ignored);
}

std::optional<fs::path> joinInside(const fs::path& base, std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path name(relative);
  if (name.is_absolute() || name.has_root_path()) return std::nullopt;
  for (const auto& part : name)
    if (part == "..") return std::nullopt;
  return base / name.lexically_normal();
}

}  // namespace engine
