// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders the game reads and writes: the shipped resources, the player's
// documents (settings and progress), caches and a temporary folder of its own.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class BaseDir { Resource, Documents, Caches, Temporary };

struct LocationOverrides {
  std::optional<std::filesystem::path> resourceDir;  // --resources
  std::optional<std::filesystem::path> dataDir;      // --data-dir
};

// How a system lays out a user's folders: the XDG folders under the home
// folder, or one folder in the Windows profile's application data.
enum class FolderLayout { Xdg, Windows };

#ifdef _WIN32
inline constexpr FolderLayout kSystemFolderLayout = FolderLayout::Windows;
#else
inline constexpr FolderLayout kSystemFolderLayout = FolderLayout::Xdg;
#endif

// Where the defaults come from; tests give their own. Text is UTF-8.
struct LocationSources {
  std::function<std::optional<std::string>(const char* name)> environment;
  std::filesystem::path executable;    // the running binary
  std::filesystem::path systemTemp;    // the system's temporary folder
  std::filesystem::path homeFallback;  // used when HOME (Windows: APPDATA) is unset
  FolderLayout layout = kSystemFolderLayout;

  static LocationSources system();
};

// One of the game's folders cannot be made; which one, for the alert.
class FolderError : public std::filesystem::filesystem_error {
 public:
  enum class Folder { Documents, Caches, Temporary };
  FolderError(Folder folder, const std::filesystem::filesystem_error& error)
      : std::filesystem::filesystem_error(error), folder_(folder) {}
  Folder folder() const { return folder_; }

 private:
  Folder folder_;
};

class FileLocations {
 public:
  // Creates the documents, caches and temporary folders when missing; throws
  // FolderError (a std::filesystem::filesystem_error) when one cannot be created.
  //   resources: --resources, else findResourceDir(executable)
  //   documents: --data-dir, else $XDG_DATA_HOME/brindlewick, else ~/.local/share/brindlewick
  //   caches:    <data dir>/caches with --data-dir, so such a run touches nothing
  //              else; otherwise $XDG_CACHE_HOME/brindlewick, else ~/.cache/brindlewick
  //   temporary: a fresh folder under the system's temporary folder
  //   config:    <data dir>/config with --data-dir; otherwise $XDG_CONFIG_HOME/brindlewick,
  //              else ~/.config/brindlewick (made only when something is written there)
  // The Windows layout keeps it all in one folder, as --data-dir does:
  // %APPDATA%\Brindlewick (else <profile>\AppData\Roaming\Brindlewick) with its
  // caches and config folders inside.
  explicit FileLocations(const LocationOverrides& overrides = {},
                         const LocationSources& sources = LocationSources::system());
  // Removes the temporary folder with everything in it.
  ~FileLocations();
  FileLocations(const FileLocations&) = delete;
  FileLocations& operator=(const FileLocations&) = delete;

  const std::filesystem::path& resourceDir() const { return resources_; }
  const std::filesystem::path& documentsDir() const { return documents_; }
  const std::filesystem::path& cachesDir() const { return caches_; }
  const std::filesystem::path& temporaryDir() const { return temporary_; }
  const std::filesystem::path& configDir() const { return config_; }
  const std::filesystem::path& dir(BaseDir base) const;

  // The file `name` ("images/bg1.jpg") inside one of the folders; nothing when
  // the name would lead outside it.
  std::optional<std::filesystem::path> pathFor(std::string_view name, BaseDir base) const;

 private:
  std::filesystem::path resources_;
  std::filesystem::path documents_;
  std::filesystem::path caches_;
  std::filesystem::path temporary_;
  std::filesystem::path config_;
};

// The folder FileLocations gives as configDir(), worked out without making
// any folder (the window opens before the data folder is made).
std::filesystem::path configDirFor(const LocationOverrides& overrides,
                                   const LocationSources& sources = LocationSources::system());

// The resources that belong to the binary at `executable`: <prefix>/share/brindlewick
// for an installed game (<prefix>/bin/brindlewick), else the build's resources
// folder (build/<preset>/resources beside build/<preset>/src/main, or a resources
// folder beside the binary's own). The first of them that exists; <folder of the
// executable>/../resources when none does. On Windows the game is installed
// with its resources folder beside brindlewick.exe, which is looked at first.
std::filesystem::path findResourceDir(const std::filesystem::path& executable);

// `relative` joined under `base`, or nothing when it is empty, absolute,
// contains a NUL byte or climbs out with "..". The check is on the text only.
std::optional<std::filesystem::path> joinInside(const std::filesystem::path& base,
                                                std::string_view relative);

}  // namespace engine
