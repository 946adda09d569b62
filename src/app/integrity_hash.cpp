// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/integrity_hash.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "protocol/digest.h"

namespace app {
namespace {

constexpr const char* kStyleKey = "current_style";
constexpr const char* kLevelKey = "current_level";

// The number of a row when its hash is the one `hashOf` gives for it.
std::optional<int64_t> verifiedNumber(const std::optional<HashedSetting>& stored,
                                      const std::function<std::string(int64_t)>& hashOf) {
  if (!stored || !stored->hash || !stored->value.isNumber()) return std::nullopt;
  const int64_t n = stored->value.asNumber();
  if (*stored->hash != hashOf(n)) return std::nullopt;
  return n;
}

}  // namespace

IntegrityHash::IntegrityHash(Platform platform, protocol::ServiceKeys keys, std::string deviceId)
    : platform_(platform), keys_(std::move(keys)), deviceId_(std::move(deviceId)) {}

std::string IntegrityHash::enhash(std::string_view text) const {
  std::string data = keys_.enhashPrefix;
  data.append(text).append(keys_.enhashInfix).append(text).append(deviceId_);
  if (platform_ == Platform::Win || platform_ == Platform::Mac) {
    return protocol::digest::md4Hex(data);
  }
  std::string key = keys_.enhashHmacKey;
  key.append(text);
  return protocol::digest::hmacMd5Hex(key, data);
}

std::string IntegrityHash::styleText(int64_t style) const {
  const std::string s = std::to_string(style);
  return s + keys_.styleInfix + s;
}

std::string IntegrityHash::levelHash(int64_t level) const {
  return progressHash(std::to_string(level));
}

// Key "zen" with value 40 gives "zen:40", which then stands in both number positions of
// progressHash and at the end of its HMAC key.
std::string IntegrityHash::recordHash(std::string_view key, int64_t value) const {
  std::string text(key);
  text.append(":").append(std::to_string(value));
  return progressHash(text);
}

std::string IntegrityHash::progressHash(const std::string& n) const {
  const std::string data = keys_.levelPrefix + n + keys_.levelInfix + n;
  if (platform_ == Platform::Win) return protocol::digest::md4Hex(data);
  return protocol::digest::hmacMd5Hex(keys_.levelHmacKey + n, data);
}

int64_t readStyle(const SettingsStore& store, const IntegrityHash& hashes) {
  const auto style =
      verifiedNumber(store.getHashed(kStyleKey), [&](int64_t s) { return hashes.styleHash(s); });
  if (!style || *style < 1 || *style > kStyleCount) return kDefaultStyle;
  return *style;
}

void writeStyle(SettingsStore& store, const IntegrityHash& hashes, int64_t style) {
  store.setHashed(kStyleKey, style, hashes.styleHash(style));
}

int64_t readLevel(const SettingsStore& store, const IntegrityHash& hashes) {
  const auto level =
      verifiedNumber(store.getHashed(kLevelKey), [&](int64_t n) { return hashes.levelHash(n); });
  if (!level || *level < 0) return 0;
  return *level;
}

void writeLevel(SettingsStore& store, const IntegrityHash& hashes, int64_t level) {
  store.setHashed(kLevelKey, level, hashes.levelHash(level));
}

void raiseLevel(SettingsStore& store, const IntegrityHash& hashes, int64_t level) {
  store.updateHashed(
      kLevelKey,
      [hashes, level](const std::optional<HashedSetting>& stored) -> std::optional<HashedSetting> {
        const auto hashOf = [&hashes](int64_t n) { return hashes.levelHash(n); };
        if (level <= std::max<int64_t>(verifiedNumber(stored, hashOf).value_or(0), 0)) {
          return std::nullopt;
        }
        return HashedSetting{level, hashes.levelHash(level)};
      });
}

}  // namespace app
