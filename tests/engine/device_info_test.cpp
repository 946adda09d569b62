// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/device_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "protocol/digest.h"

namespace {

namespace fs = std::filesystem;
using engine::DeviceInfo;
using engine::DeviceOverrides;
using engine::DeviceSources;
using engine::Platform;

// 32 lower-case hex digits, the same form as the identifier made from it, so the checks that one
// differs from the other can't pass on form alone.
constexpr const char* kMachineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";

// Sources that read only what the test wrote: its own files, environment and host.
class DeviceInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    // Named after the test and the process, so neither tests nor programs running at once share
    // files. Leftovers under the same name are cleared first, as a stray id file would change the
    // result.
    dir = fs::path(testing::TempDir()) /
          ("device_info_test-" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Looks in the map at each call, so a test can change the environment after SetUp.
    sources.environment = [this](const char* name) -> std::optional<std::string> {
      auto it = environment.find(name);
      // No value means unset, which differs from a variable set to an empty string; one of the
      // locale cases uses the latter.
      if (it == environment.end()) return std::nullopt;
      return it->second;
    };
    // In order of preference: the second is used when the first is missing or blank.
    sources.machineIdFiles = {dir / "machine-id", dir / "dbus-machine-id"};
    sources.modelFile = dir / "product_name";
    sources.hostName = [this] { return hostName; };
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  void write(const std::string& name, const std::string& content) {
    // Replaces earlier content, and the stream closes at the end of the statement, so the text is
    // on file before a device reads it.
    std::ofstream(dir / name) << content;
  }

  // Builds a new object each time, so an identifier that stays equal between calls comes from the
  // sources and not from a value remembered in the object.
  DeviceInfo device(const DeviceOverrides& overrides = {}) {
    return DeviceInfo(overrides, sources);
  }

  fs::path dir;
  std::map<std::string, std::string> environment;
  std::string hostName = "workbench";
  DeviceSources sources;
};

TEST_F(DeviceInfoTest, IdentifierIsAStableHashOfTheMachineIdNeverTheIdItself) {
  write("machine-id", std::string(kMachineId) + "\n");
  const std::string id = device().deviceIdentifier();

  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(id.find(kMachineId), std::string::npos);
  EXPECT_NE(id, protocol::digest::md5Hex(kMachineId))
      << "a plain digest is the same for every program";
  EXPECT_EQ(device().deviceIdentifier(), id);

  write("machine-id", "0123456789abcdef0123456789abcdef\n");
  EXPECT_NE(device().deviceIdentifier(), id);
}

TEST_F(DeviceInfoTest, IdentifierFallsBackToTheDbusIdThenToTheHostName) {
  write("dbus-machine-id", kMachineId);
  const std::string fromDbus = device().deviceIdentifier();
  write("machine-id", "\n");  // present but empty: still falls through
  EXPECT_EQ(device().deviceIdentifier(), fromDbus);
  write("machine-id", kMachineId);
  EXPECT_EQ(device().deviceIdentifier(), fromDbus) << "the same id gives the same hash";

  fs::remove(dir / "machine-id");
  fs::remove(dir / "dbus-machine-id");
  const std::string fromHost = device().deviceIdentifier();
  EXPECT_EQ(fromHost.size(), 32u);
  EXPECT_NE(fromHost, fromDbus);
  EXPECT_EQ(device().deviceIdentifier(), fromHost);
  // The host name is read through the fixture, so the next device sees the new one and its
  // identifier must change.
  hostName = "another-host";
  EXPECT_NE(device().deviceIdentifier(), fromHost);
}

TEST_F(DeviceInfoTest, LanguageAndCountryComeFromTheLocaleVariables) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string language;
    std::optional<std::string> country;
  };
  // LC_ALL wins over LC_MESSAGES, and that over LANG. The encoding and the part after @ are
  // dropped and _ becomes -, so ru_RU.UTF-8 gives ru-RU and country RU. C and POSIX name no
  // language, and an empty LANGUAGE counts as unset. In the ru:en_GB case the country is US from
  // LANG, since the list's second entry is passed over.
  const Case cases[] = {
      {{}, "", std::nullopt},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru-RU", "RU"},
      {{{"LANG", "C.UTF-8"}}, "", std::nullopt},
      {{{"LANG", "POSIX"}, {"LC_MESSAGES", "C"}}, "", std::nullopt},
      {{{"LANG", "de_DE@euro"}, {"LANGUAGE", ""}}, "de-DE", "DE"},
      {{{"LANG", "sr_RS.UTF-8@latin"}}, "sr-RS", "RS"},
      // LANGUAGE is a list of which the first entry counts; without a region
      // the country comes from the next variable that has one.
      {{{"LANGUAGE", "ru:en_GB"}, {"LANG", "en_US.UTF-8"}}, "ru", "US"},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "ru_RU.UTF-8"}},
       "en-GB",
       "GB"},
      {{{"LC_MESSAGES", "uk_UA.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "uk-UA", "UA"},
      {{{"LANG", "fr"}}, "fr", std::nullopt},
  };
  for (const auto& c : cases) {
    // Replaces the whole map, so no variable is carried over from the case before.
    environment = c.environment;
    const DeviceInfo info = device();
    const std::string label = testing::PrintToString(c.environment);
    EXPECT_EQ(info.language(), c.language) << label;
    EXPECT_EQ(info.country(), c.country) << label;
  }
}

// Windows keeps the machine id, the board's name and the user's locale in the
// system rather than in files; what the system says counts before the files,
// and the environment's locale before the system's.
TEST_F(DeviceInfoTest, TheSystemsOwnRecordsCountBeforeTheFiles) {
  write("machine-id", kMachineId);
  write("product_name", "Board From A File");
  const DeviceInfo fromFiles = device();
  std::string machineId = "8f1b8c4e-5d5a-4f3e-9a51-0b0e6c1d2a77", model = "ThinkCentre M70q";
  sources.machineId = [&] { return machineId; };
  sources.modelName = [&] { return model; };
  sources.localeName = [] { return std::string("ru-RU"); };

  const DeviceInfo fromSystem = device();
  EXPECT_EQ(fromSystem.model(), "ThinkCentre M70q");
  EXPECT_NE(fromSystem.deviceIdentifier(), fromFiles.deviceIdentifier());
  EXPECT_EQ(fromSystem.deviceIdentifier().find(machineId), std::string::npos);
  EXPECT_EQ(fromSystem.language(), "ru-RU");
  EXPECT_EQ(fromSystem.country(), "RU");

  environment["LANG"] = "en_GB.UTF-8";
  EXPECT_EQ(device().language(), "en-GB") << "the environment's locale comes first";
  EXPECT_EQ(device().country(), "GB");

  machineId = model = "";  // the system has none: the files serve again
  EXPECT_EQ(device().deviceIdentifier(), fromFiles.deviceIdentifier());
  EXPECT_EQ(device().model(), "Board From A File");
}

TEST_F(DeviceInfoTest, OverridesWinOverWhatTheMachineSays) {
  write("machine-id", kMachineId);
  write("product_name", "  ThinkPad X1 Carbon\n");
  environment = {{"LANG", "en_US.UTF-8"}};

  const DeviceInfo plain = device();
  EXPECT_EQ(plain.platform(), engine::kSystemPlatform);
  EXPECT_EQ(plain.platformName(), engine::kSystemPlatform == Platform::Windows ? "Win" : "Linux");
  EXPECT_EQ(plain.model(), "ThinkPad X1 Carbon");
  EXPECT_FALSE(plain.advertisingIdentifier().has_value());
  EXPECT_FALSE(plain.vendorIdentifier().has_value());
  EXPECT_EQ(plain.appName(), "Brindlewick HD");
  EXPECT_EQ(plain.appVersion(), "1.6.5");

  DeviceOverrides overrides;
  overrides.platform = Platform::IOS;
  overrides.model = "iPad13,1";
  overrides.deviceIdentifier = "ABCDEFGH00125XYZ";
  overrides.advertisingIdentifier = "ad-id";
  overrides.vendorIdentifier = "vendor-id";
  overrides.appName = "Brindlewick";
  overrides.appVersion = "1.7.0";
  overrides.language = "русский";
  overrides.country = "RU";
  const DeviceInfo ios = device(overrides);
  EXPECT_EQ(ios.appName(), "Brindlewick");
  EXPECT_EQ(ios.appVersion(), "1.7.0");
  EXPECT_EQ(ios.platformName(), "iOS");
  EXPECT_EQ(ios.model(), "iPad13,1");
  EXPECT_EQ(ios.deviceIdentifier(), "ABCDEFGH00125XYZ");
  EXPECT_EQ(ios.advertisingIdentifier(), "ad-id");
  EXPECT_EQ(ios.vendorIdentifier(), "vendor-id");
  EXPECT_EQ(ios.language(), "русский");
  EXPECT_EQ(ios.country(), "RU");

  fs::remove(dir / "product_name");
  EXPECT_EQ(device().model(), "PC");
}

TEST(Platform, NamesReadBackAndOthersAreRefused) {
  for (Platform p :
       {Platform::Linux, Platform::IOS, Platform::Android, Platform::Windows, Platform::Mac})
    EXPECT_EQ(engine::parsePlatform(engine::platformName(p)), p);
  EXPECT_EQ(engine::platformName(Platform::Windows), "Win");
  // Names must match exactly, including case. Windows is refused because its name here is Win, and
  // an empty string is no platform either.
  for (const char* other : {"", "linux", "ios", "Windows", "macOS"})
    EXPECT_FALSE(engine::parsePlatform(other).has_value()) << other;
}

}  // namespace
