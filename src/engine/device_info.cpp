// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/device_info.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/system_text.h"
#include "protocol/digest.h"

namespace engine {
namespace {

// Keys the machine id so that this game's identifier cannot be linked to the
// identifiers other programs derive from the same machine id.
constexpr std::string_view kDeviceIdSalt = "Brindlewick HD device identity";

constexpr std::array<std::pair<Platform, std::string_view>, 5> kPlatformNames{{
    {Platform::Linux, "Linux"},
    {Platform::IOS, "iOS"},
    {Platform::Android, "Android"},
    {Platform::Windows, "Win"},
    {Platform::Mac, "Mac"},
}};

std::string trimmed(std::string_view text) {
  const char* space = " \t\r\n";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  // For " PC\n" first is 1 and the last kept character is at 2, so 2 - 1 + 1 = 2 characters are
  // taken.
  return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

// A file that cannot be opened leaves the line empty, so callers handle it like a blank one and
// use their fallback.
std::string firstLineOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return trimmed(line);
}

std::string readModel(const DeviceSources& sources) {
  std::string model = sources.modelName ? trimmed(sources.modelName()) : "";
  if (model.empty() && !sources.modelFile.empty()) model = firstLineOf(sources.modelFile);
  return model.empty() ? "PC" : model;
}

std::string hashedMachineId(const DeviceSources& sources) {
  if (std::string id = sources.machineId ? trimmed(sources.machineId()) : ""; !id.empty())
    return protocol::digest::hmacMd5Hex(kDeviceIdSalt, id);
  for (const auto& file : sources.machineIdFiles) {
    std::string id = firstLineOf(file);
    if (!id.empty()) return protocol::digest::hmacMd5Hex(kDeviceIdSalt, id);
  }
  // Without a machine id the host name is the steadiest thing left; the prefix
  // keeps it apart from a machine id that happens to read the same.
  std::string host = sources.hostName ? sources.hostName() : "";
  return protocol::digest::hmacMd5Hex(kDeviceIdSalt, "host:" + host);
}

std::optional<std::string> environmentValue(const DeviceSources& sources, const char* name) {
  if (!sources.environment) return std::nullopt;
  auto value = sources.environment(name);
  // An empty variable counts as unset, so the next one is asked.
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// The locales the environment names, most important first. LANGUAGE is a
// colon-separated list of which the first entry counts.
std::vector<LocaleName> preferredLocales(const DeviceSources& sources) {
  std::vector<LocaleName> locales;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environmentValue(sources, name);
    if (!value) continue;
    std::string_view text = *value;
    if (std::string_view(name) == "LANGUAGE") text = text.substr(0, text.find(':'));
    if (auto locale = parseLocaleName(text)) locales.push_back(*locale);
  }
  if (sources.localeName)
    if (auto locale = parseLocaleName(sources.localeName())) locales.push_back(*locale);
  return locales;
}

std::string languageCode(const std::vector<LocaleName>& locales) {
  if (locales.empty()) return {};
  const LocaleName& first = locales.front();
  return first.region.empty() ? first.language : first.language + "-" + first.region;
}

std::optional<std::string> countryCode(const std::vector<LocaleName>& locales) {
  for (const auto& locale : locales)
    if (!locale.region.empty()) return locale.region;
  return std::nullopt;
}

#ifdef _WIN32

// A text value under HKEY_LOCAL_MACHINE, as UTF-8; empty when it is missing.
// The 64-bit view, where the machine's own values are.
std::string machineRegistryText(const wchar_t* key, const wchar_t* value) {
  std::array<wchar_t, 512> text{};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr,
                   text.data(), &size) != ERROR_SUCCESS)
    return {};
  return utf8FromWide(text.data());
}

// The machine's own identifier, made when Windows was installed.
std::string windowsMachineId() {
  return machineRegistryText(L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");
}

// The board's product name, as the firmware reports it.
std::string windowsModel() {
  return machineRegistryText(L"HARDWARE\\DESCRIPTION\\System\\BIOS", L"SystemProductName");
}

// The computer's name as the user set it (Unicode, unlike its NetBIOS name).
std::string systemHostName() {
  std::array<wchar_t, 256> name{};
  DWORD size = DWORD(name.size());
  if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size)) return {};
  return utf8FromWide(std::wstring_view(name.data(), size));
}

// The user's locale as Windows names it, "ru-RU".
std::string windowsLocaleName() {
  std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> name{};
  if (GetUserDefaultLocaleName(name.data(), int(name.size())) == 0) return {};
  return utf8FromWide(name.data());
}

#else

std::string systemHostName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

#endif

}  // namespace

std::string_view platformName(Platform platform) {
  for (const auto& [value, name] : kPlatformNames)
    if (value == platform) return name;
  return "Linux";
}

std::optional<Platform> parsePlatform(std::string_view name) {
  for (const auto& [value, text] : kPlatformNames)
    if (text == name) return value;
  return std::nullopt;
}

std::optional<LocaleName> parseLocaleName(std::string_view posixLocale) {
  // language[_territory][.codeset][@modifier]; a hyphen is accepted for the
  // underscore because some desktops write "ru-RU".
  std::string_view text = posixLocale.substr(0, posixLocale.find_first_of(".@"));
  // For "ru_RU.UTF-8" the text is now "ru_RU" and split is 2; without a separator split is npos
  // and the whole text becomes the language.
  const auto split = text.find_first_of("_-");
  LocaleName locale{std::string(text.substr(0, split)),
                    split == std::string_view::npos ? "" : std::string(text.substr(split + 1))};
  if (locale.language.empty() || locale.language == "C" || locale.language == "POSIX")
    return std::nullopt;
  return locale;
}

DeviceSources DeviceSources::system() {
  DeviceSources sources;
  sources.environment = utf8Environment;
#ifdef _WIN32
  sources.machineId = windowsMachineId;
  sources.modelName = windowsModel;
  sources.localeName = windowsLocaleName;
#else
  sources.machineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
  sources.modelFile = "/sys/devices/virtual/dmi/id/product_name";
#endif
  sources.hostName = systemHostName;
  return sources;
}

DeviceInfo::DeviceInfo(const DeviceOverrides& overrides, const DeviceSources& sources)
    : platform_(overrides.platform.value_or(kSystemPlatform)),
      model_(overrides.model ? *overrides.model : readModel(sources)),
      deviceIdentifier_(overrides.deviceIdentifier ? *overrides.deviceIdentifier
                                                   : hashedMachineId(sources)),
      advertisingId_(overrides.advertisingIdentifier),
      vendorId_(overrides.vendorIdentifier),
      appName_(overrides.appName.value_or("Brindlewick HD")),
      appVersion_(overrides.appVersion.value_or("1.6.5")) {
  const auto locales = preferredLocales(sources);
  language_ = overrides.language ? *overrides.language : languageCode(locales);
  country_ = overrides.country ? overrides.country : countryCode(locales);
}

}  // namespace engine
