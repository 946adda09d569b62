// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/service_config.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace protocol {
namespace {

struct FixedKey {
  const char* name;
  size_t length;
  std::string ServiceKeys::*field;
};

constexpr FixedKey kFixedKeys[] = {
    {"enhash_prefix", 9, &ServiceKeys::enhashPrefix},
    {"enhash_infix", 10, &ServiceKeys::enhashInfix},
    {"enhash_hmac_key", 14, &ServiceKeys::enhashHmacKey},
    {"style_infix", 4, &ServiceKeys::styleInfix},
    {"level_prefix", 5, &ServiceKeys::levelPrefix},
    {"level_infix", 6, &ServiceKeys::levelInfix},
    {"level_hmac_key", 16, &ServiceKeys::levelHmacKey},
    {"device_id_key", 17, &ServiceKeys::deviceIdKey},
    {"device_id_network_key", 9, &ServiceKeys::deviceIdNetworkKey},
    {"request_sign_prefix", 8, &ServiceKeys::requestSignPrefix},
    {"request_sign_infix", 7, &ServiceKeys::requestSignInfix},
    {"request_sign_hmac_key", 15, &ServiceKeys::requestSignHmacKey},
};

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool isPrintableAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

using Values = std::map<std::string, std::string, std::less<>>;

Values parseLines(std::string_view text, std::string_view source) {
  Values values;
  std::istringstream in{std::string(text)};
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? "" : trim(line.substr(0, eq));
    if (key.empty()) {
      // The line itself is not quoted: it may hold a secret.
      throw ServiceConfigError(std::string(source) + " line " + std::to_string(number) +
                               ": expected key = value");
    }
    values[std::string(key)] = std::string(trim(line.substr(eq + 1)));
  }
  return values;
}

void applyOverride(Values& values, const std::string& key, const EnvLookup& env) {
  if (auto value = env(ServiceConfig::environmentName(key))) values[key] = *value;
}

ServiceKeys fixedKeys(const Values& values, std::string_view source) {
  ServiceKeys keys;
  for (const auto& fixed : kFixedKeys) {
    const auto it = values.find(fixed.name);
    const std::string where = std::string(fixed.name) + " (" + std::string(source) + " or " +
                              ServiceConfig::environmentName(fixed.name) + ")";
    if (it == values.end()) throw ServiceConfigError("Service setting missing: " + where);
    if (it->second.size() != fixed.length || !isPrintableAscii(it->second)) {
      throw ServiceConfigError("Service setting " + where + " must be " +
                               std::to_string(fixed.length) + " printable ASCII characters");
    }
    keys.*fixed.field = it->second;
  }
  return keys;
}

}  // namespace

std::optional<std::string> processEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

ServiceConfig ServiceConfig::load(const std::filesystem::path& file, const EnvLookup& env) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ServiceConfigError("The service settings file is missing: " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string(), env);
}

ServiceConfig ServiceConfig::parse(std::string_view text, std::string_view source,
                                   const EnvLookup& env) {
  ServiceConfig config;
  config.values_ = parseLines(text, source);
  std::vector<std::string> names;
  for (const auto& [key, value] : config.values_) names.push_back(key);
  for (const auto& fixed : kFixedKeys) names.emplace_back(fixed.name);
  for (const auto& name : names) applyOverride(config.values_, name, env);
  config.keys_ = fixedKeys(config.values_, source);
  return config;
}

std::string ServiceConfig::environmentName(std::string_view key) {
  std::string name = "BRIND_";
  for (unsigned char c : key) name.push_back(static_cast<char>(std::toupper(c)));
  return name;
}

std::optional<std::string> ServiceConfig::find(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace protocol
