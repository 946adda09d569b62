// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game knows about the device it runs on. Every value can be
// overridden, so that the per-platform branches can be exercised on a desktop.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Platform { Linux, IOS, Android, Windows, Mac };

// The platform the game was built for: what it reports unless overridden.
#ifdef _WIN32
inline constexpr Platform kSystemPlatform = Platform::Windows;
#else
inline constexpr Platform kSystemPlatform = Platform::Linux;
#endif

// "Linux", "iOS", "Android", "Win", "Mac".
std::string_view platformName(Platform platform);
// The inverse of platformName; nothing for any other text.
std::optional<Platform> parsePlatform(std::string_view name);

struct DeviceOverrides {
  std::optional<Platform> platform;
  std::optional<std::string> model;
  std::optional<std::string> deviceIdentifier;
  std::optional<std::string> advertisingIdentifier;
  std::optional<std::string> vendorIdentifier;
  std::optional<std::string> appName;
  std::optional<std::string> appVersion;
  std::optional<std::string> language;  // e.g. "ru", "ru-RU" or "русский"
  std::optional<std::string> country;   // e.g. "RU"
};

// Where the real values come from; tests point these at their own fixtures.
// Linux keeps the machine id and the model in files; Windows in the registry,
// read through machineId and modelName, which count before the files.
struct DeviceSources {
  std::function<std::optional<std::string>(const char* name)> environment;
  std::vector<std::filesystem::path> machineIdFiles;  // the first readable one counts
  std::filesystem::path modelFile;                    // the board's product name
  std::function<std::string()> machineId;             // empty text when there is none
  std::function<std::string()> modelName;             // empty text when there is none
  std::function<std::string()> hostName;              // used when no machine id exists
  std::function<std::string()> localeName;  // the system's ("ru-RU"), after the environment's

  static DeviceSources system();
};

class DeviceInfo {
 public:
  explicit DeviceInfo(const DeviceOverrides& overrides = {},
                      const DeviceSources& sources = DeviceSources::system());

  Platform platform() const { return platform_; }
  std::string_view platformName() const { return engine::platformName(platform_); }
  const std::string& model() const { return model_; }
  // A hash of the machine id that only this game uses: the same on every call
  // and every launch, never the machine id itself.
  const std::string& deviceIdentifier() const { return deviceIdentifier_; }
  // Neither exists on a desktop.
  const std::optional<std::string>& advertisingIdentifier() const { return advertisingId_; }
  const std::optional<std::string>& vendorIdentifier() const { return vendorId_; }
  // "Brindlewick HD" and "1.6.5" unless overridden.
  const std::string& appName() const { return appName_; }
  const std::string& appVersion() const { return appVersion_; }
  // The interface language as a code with an optional region ("ru", "ru-RU");
  // empty when the environment names none.
  const std::string& language() const { return language_; }
  // The locale's country code ("RU"); nothing when the locale has no region.
  const std::optional<std::string>& country() const { return country_; }

 private:
  Platform platform_;
  std::string model_;
  std::string deviceIdentifier_;
  std::optional<std::string> advertisingId_;
  std::optional<std::string> vendorId_;
  std::string appName_;
  std::string appVersion_;
  std::string language_;
  std::optional<std::string> country_;
};

// "ru_RU.UTF-8" -> language "ru", region "RU"; "C" and "POSIX" name no language.
struct LocaleName {
  std::string language;
  std::string region;
};
std::optional<LocaleName> parseLocaleName(std::string_view posixLocale);

}  // namespace engine
