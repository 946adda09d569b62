// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Integrity hashes of stored values: a background style is stored with a hash
// that involves the device identity (a settings file copied to another device
// falls back to style 1), the campaign progress with one that does not. A
// value whose hash does not verify counts as its default.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/device_identity.h"
#include "app/settings_store.h"
#include "protocol/service_config.h"

namespace app {

class IntegrityHash {
 public:
  IntegrityHash(Platform platform, protocol::ServiceKeys keys, std::string deviceId);

  // Lowercase hex: MD4 of prefix + text + infix + text + device id on the Win
  // and Mac desktops; elsewhere HMAC-MD5 of the same, keyed with key + text.
  std::string enhash(std::string_view text) const;

  // "<s><infix><s>", hashed with enhash for the `hash` of current_style.
  std::string styleText(int64_t style) const;
  std::string styleHash(int64_t style) const { return enhash(styleText(style)); }

  // The `hash` of current_level: MD4 on the Win desktop only, HMAC-MD5 elsewhere.
  std::string levelHash(int64_t level) const;

  // The `hash` of a player record: the progress hash's construction over
  // "<key>:<value>", so a value moved onto another record's key fails too.
  std::string recordHash(std::string_view key, int64_t value) const;

 private:
  // The progress hash of a text: it stands where the level number stands.
  std::string progressHash(const std::string& n) const;

  Platform platform_;
  protocol::ServiceKeys keys_;
  std::string deviceId_;
};

inline constexpr int64_t kDefaultStyle = 1;
inline constexpr int64_t kStyleCount = 15;

// current_style when it lies in 1..15 and its hash verifies, otherwise 1.
int64_t readStyle(const SettingsStore& store, const IntegrityHash& hashes);
void writeStyle(SettingsStore& store, const IntegrityHash& hashes, int64_t style);

// current_level when it is above 0 and its hash verifies, otherwise 0.
int64_t readLevel(const SettingsStore& store, const IntegrityHash& hashes);
void writeLevel(SettingsStore& store, const IntegrityHash& hashes, int64_t level);
// Stores `level` as the progress only when it is above the progress the file
// holds as it is written (another copy of the game may have stored more since
// this one read it): progress never goes back.
void raiseLevel(SettingsStore& store, const IntegrityHash& hashes, int64_t level);

}  // namespace app
