// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player_records.h"

#include <cstdint>

namespace app {

namespace records {

std::string duelGamesKey(std::string_view scene) {
  return "record_" + std::string(scene) + "_games";
}

std::string duelDrawsKey(std::string_view scene) {
  return "record_" + std::string(scene) + "_draws";
}

RecordKind levelSeconds(int64_t level) {
  return {"record_level_" + std::to_string(level) + "_seconds", Better::Lower};
}

RecordKind levelErrors(int64_t level) {
  return {"record_level_" + std::to_string(level) + "_errors", Better::Lower};
}

}  // namespace records

namespace {

// The value of a row whose hash is the record hash of `key` and that value.
std::optional<int64_t> verified(const IntegrityHash& hashes, std::string_view key,
                                const std::optional<HashedSetting>& stored) {
  if (!stored || !stored->hash || !stored->value.isNumber()) return std::nullopt;
  const int64_t value = stored->value.asNumber();
  if (*stored->hash != hashes.recordHash(key, value)) return std::nullopt;
  return value;
}

bool beats(Better better, int64_t value, const std::optional<int64_t>& best) {
  return better == Better::Higher ? value > best.value_or(0) : !best || value < *best;
}

}  // namespace

std::optional<int64_t> PlayerRecords::read(std::string_view key) const {
  return verified(hashes_, key, store_.getHashed(key));
}

// Compared again with what the file holds as the record is written: a better
// result another copy of the game stored meanwhile stays.
bool PlayerRecords::recordIfBeaten(const RecordKind& kind, int64_t value) {
  if (!beats(kind.better, value, read(kind.key))) return false;
  store_.updateHashed(
      kind.key,
      [hashes = hashes_, kind,
       value](const std::optional<HashedSetting>& stored) -> std::optional<HashedSetting> {
        if (!beats(kind.better, value, verified(hashes, kind.key, stored))) return std::nullopt;
        return HashedSetting{value, hashes.recordHash(kind.key, value)};
      });
  return true;
}

// Counted from what the file holds as it is written, so two copies' duels
// both count.
void PlayerRecords::count(std::string_view key) {
  store_.updateHashed(
      key, [hashes = hashes_, key = std::string(key)](const std::optional<HashedSetting>& stored) {
        const int64_t counted = verified(hashes, key, stored).value_or(0);
        const int64_t next = counted < INT64_MAX ? counted + 1 : counted;
        return std::optional(HashedSetting{next, hashes.recordHash(key, next)});
      });
}

std::optional<PlayerRecords> recordsOf(const AppContext& ctx) {
  if (!ctx.services.settings || !ctx.services.hashes) return std::nullopt;
  return PlayerRecords(*ctx.services.settings, *ctx.services.hashes);
}

}  // namespace app
