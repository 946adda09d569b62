// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/service_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace {

using protocol::ServiceConfig;
using protocol::ServiceConfigError;

struct FixedKey {
  std::string name;
  size_t length;
};

const FixedKey kFixedKeys[] = {
    {"enhash_prefix", 9},       {"enhash_infix", 10},      {"enhash_hmac_key", 14},
    {"style_infix", 4},         {"level_prefix", 5},       {"level_infix", 6},
    {"level_hmac_key", 16},     {"device_id_key", 17},     {"device_id_network_key", 9},
    {"request_sign_prefix", 8}, {"request_sign_infix", 7}, {"request_sign_hmac_key", 15},
};

// Every fixed key with a value of its length, each of its own letter so that
// a value read under the wrong key shows.
std::map<std::string, std::string> validValues() {
  std::map<std::string, std::string> values;
  char letter = 'a';
  for (const auto& key : kFixedKeys) values[key.name] = std::string(key.length, letter++);
  return values;
}

std::string iniText(const std::map<std::string, std::string>& values) {
  std::string text = "# comment\n\n";
  for (const auto& [key, value] : values) text += "  " + key + " =  " + value + "  \r\n";
  return text;
}

protocol::EnvLookup noEnvironment() {
  return [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
}

protocol::EnvLookup environment(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

std::string errorOf(const std::string& text, const protocol::EnvLookup& env) {
  try {
    ServiceConfig::parse(text, "services.ini", env);
  } catch (const ServiceConfigError& e) {
    return e.what();
  }
  return "";
}

TEST(ServiceConfig, ShippedFileHoldsEveryFixedStringAtItsLength) {
  const auto config = ServiceConfig::load(
      std::filesystem::path(BRIND_RESOURCE_DIR) / "config" / "services.ini", noEnvironment());
  EXPECT_EQ(config.keys().enhashPrefix.size(), 9u);
  EXPECT_EQ(config.keys().deviceIdKey.size(), 17u);
  EXPECT_TRUE(config.find("gateway_url").has_value());
  EXPECT_TRUE(config.find("adconfig_url").has_value());
}

TEST(ServiceConfig, ReadsTrimmedValuesIntoTheirFields) {
  auto values = validValues();
  values["gateway_url"] = "https://example.invalid";
  const auto config = ServiceConfig::parse(iniText(values), "services.ini", noEnvironment());
  EXPECT_EQ(config.keys().enhashPrefix, values["enhash_prefix"]);
  EXPECT_EQ(config.keys().enhashHmacKey, values["enhash_hmac_key"]);
  EXPECT_EQ(config.keys().styleInfix, values["style_infix"]);
  EXPECT_EQ(config.keys().levelHmacKey, values["level_hmac_key"]);
  EXPECT_EQ(config.keys().deviceIdNetworkKey, values["device_id_network_key"]);
  EXPECT_EQ(config.keys().requestSignHmacKey, values["request_sign_hmac_key"]);
  EXPECT_EQ(config.find("gateway_url"), "https://example.invalid");
  EXPECT_FALSE(config.find("nothing_like_this").has_value());
}

TEST(ServiceConfig, EnvironmentOverridesTheFile) {
  auto values = validValues();
  values.erase("level_prefix");  // given only by the environment
  values["gateway_url"] = "https://file.invalid";
  const auto config =
      ServiceConfig::parse(iniText(values), "services.ini",
                           environment({{"BRIND_ENHASH_PREFIX", "ZZZZZZZZZ"},
                                        {"BRIND_LEVEL_PREFIX", "YYYYY"},
                                        {"BRIND_GATEWAY_URL", "http://localhost:8080"}}));
  EXPECT_EQ(config.keys().enhashPrefix, "ZZZZZZZZZ");
  EXPECT_EQ(config.keys().levelPrefix, "YYYYY");
  EXPECT_EQ(config.keys().enhashInfix, values["enhash_infix"]);
  EXPECT_EQ(config.find("gateway_url"), "http://localhost:8080");
}

TEST(ServiceConfig, ProcessEnvironmentTreatsEmptyAsUnset) {
  setenv("BRIND_TEST_ONLY_SETTING", "", 1);
  EXPECT_FALSE(protocol::processEnvironment("BRIND_TEST_ONLY_SETTING").has_value());
  setenv("BRIND_TEST_ONLY_SETTING", "value", 1);
  EXPECT_EQ(protocol::processEnvironment("BRIND_TEST_ONLY_SETTING"), "value");
  unsetenv("BRIND_TEST_ONLY_SETTING");
}

TEST(ServiceConfig, RejectsBadFilesWithoutQuotingAnyValue) {
  const std::string secret = "SECRETSEC";  // 9 characters, like enhash_prefix
  struct Case {
    const char* label;
    std::string text;
    protocol::EnvLookup env;
    std::string expectedPart;
  };
  auto tooShort = validValues();
  tooShort["enhash_prefix"] = secret.substr(0, 8);
  auto missing = validValues();
  missing.erase("device_id_key");
  auto nonAscii = validValues();
  nonAscii["style_infix"] = "\xC3\xA9\xC3\xA9";  // four bytes, two letters
  const Case cases[] = {
      {"wrong length", iniText(tooShort), noEnvironment(), "enhash_prefix"},
      {"missing key", iniText(missing), noEnvironment(), "device_id_key"},
      {"not ASCII", iniText(nonAscii), noEnvironment(), "style_infix"},
      {"override of wrong length", iniText(validValues()),
       environment({{"BRIND_ENHASH_PREFIX", secret + "X"}}), "BRIND_ENHASH_PREFIX"},
      {"line without =", "enhash_prefix " + secret + "\n", noEnvironment(), "line 1"},
      {"empty key", "# fine\n = " + secret + "\n", noEnvironment(), "line 2"},
  };
  for (const auto& c : cases) {
    const std::string message = errorOf(c.text, c.env);
    EXPECT_NE(message.find(c.expectedPart), std::string::npos) << c.label << ": " << message;
    EXPECT_EQ(message.find(secret.substr(0, 8)), std::string::npos) << c.label << ": " << message;
  }
}

TEST(ServiceConfig, MissingFileNamesThePath) {
  brind_test::TempDir dir;
  const auto path = dir / "config" / "services.ini";
  try {
    ServiceConfig::load(path, noEnvironment());
    FAIL() << "a missing file must not load";
  } catch (const ServiceConfigError& e) {
    EXPECT_EQ(std::string(e.what()), "The service settings file is missing: " + path.string());
  }
}

}  // namespace
