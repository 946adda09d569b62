// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Service settings: the fixed strings that key the integrity hashes, the
// device identities and request signing, and the servers' addresses. They are
// shipped in config/services.ini in the resource directory and each can be
// overridden by an environment variable BRIND_<KEY IN UPPER CASE>. Values are
// secrets: no message ever contains one.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace protocol {

class ServiceConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the environment variable `name`, or nothing when it is unset or empty.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> processEnvironment(const std::string& name);

// The fixed ASCII strings, each checked for its exact length when loaded.
struct ServiceKeys {
  std::string enhashPrefix;        // 9 characters, before the text
  std::string enhashInfix;         // 10 characters, between the two copies of the text
  std::string enhashHmacKey;       // 14 characters, HMAC key prefix
  std::string styleInfix;          // 4 characters, inside a style's integrity text
  std::string levelPrefix;         // 5 characters
  std::string levelInfix;          // 6 characters
  std::string levelHmacKey;        // 16 characters
  std::string deviceIdKey;         // 17 characters
  std::string deviceIdNetworkKey;  // 9 characters
  std::string requestSignPrefix;   // 8 characters
  std::string requestSignInfix;    // 7 characters
  std::string requestSignHmacKey;  // 15 characters
};

class ServiceConfig {
 public:
  // Throws ServiceConfigError when the file is missing or unreadable, a line is
  // malformed, or a fixed string is missing or of the wrong length.
  static ServiceConfig load(const std::filesystem::path& file,
                            const EnvLookup& env = processEnvironment);
  // The same from the file's text; `source` names it in error messages.
  static ServiceConfig parse(std::string_view text, std::string_view source,
                             const EnvLookup& env = processEnvironment);

  // "gateway_url" -> "BRIND_GATEWAY_URL".
  static std::string environmentName(std::string_view key);

  // Any setting after overrides, including ones only later features read.
  std::optional<std::string> find(std::string_view key) const;
  const ServiceKeys& keys() const { return keys_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  ServiceKeys keys_;
};

}  // namespace protocol
