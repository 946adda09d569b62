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

std::optional<int64_t> PlayerRecords::read(std::string_view key) const {
  const auto stored = store_.getHashed(key);
  if (!stored || !stored->hash || !stored->value.isNumber()) return std::nullopt;
  const int64_t value = stored->value.asNumber();
  if (*stored->hash != hashes_.recordHash(key, value)) return std::nullopt;
  return value;
}

bool PlayerRecords::recordIfBeaten(const RecordKind& kind, int64_t value) {
  const auto best = read(kind.key);
  const bool beaten =
      kind.better == Better::Higher ? value > best.value_or(0) : !best || value < *best;
  if (beaten) write(kind.key, value);
  return beaten;
}

void PlayerRecords::count(std::string_view key) {
  const int64_t counted = read(key).value_or(0);
  write(key, counted < INT64_MAX ? counted + 1 : counted);
}

void PlayerRecords::write(std::string_view key, int64_t value) {
  store_.setHashed(key, value, hashes_.recordHash(key, value));
}

std::optional<PlayerRecords> recordsOf(const AppContext& ctx) {
  if (!ctx.settings || !ctx.hashes) return std::nullopt;
  return PlayerRecords(*ctx.settings, *ctx.hashes);
}

}  // namespace app
