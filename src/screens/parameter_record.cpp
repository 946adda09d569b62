// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/parameter_record.h"

#include "engine/saturating.h"

namespace screens {

namespace {

// 2^63: the first double past int64_t, and minus it the last one in range.
constexpr double kPastInt64 = 9223372036854775808.0;

std::optional<int64_t> wholeNumberIn(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return engine::saturatingCast<int64_t>(value.get<uint64_t>());
  if (value.is_number_integer()) return value.get<int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  if (number >= kPastInt64) return INT64_MAX;
  if (number < -kPastInt64) return INT64_MIN;
  return std::nullopt;  // NaN, or a double a writer of whole numbers never makes
}

}  // namespace

const nlohmann::json* ParameterRecord::field(std::string_view key) const {
  if (!record_.is_object()) return nullptr;
  const auto found = record_.find(key);
  return found == record_.end() ? nullptr : &*found;
}

std::optional<int64_t> ParameterRecord::wholeNumber(std::string_view key) const {
  const nlohmann::json* value = field(key);
  return value ? wholeNumberIn(*value) : std::nullopt;
}

std::optional<int> ParameterRecord::smallNumber(std::string_view key) const {
  const auto value = wholeNumber(key);
  if (!value) return std::nullopt;
  return engine::saturatingCast<int>(*value);
}

const nlohmann::json* ParameterRecord::array(std::string_view key) const {
  const nlohmann::json* value = field(key);
  return value && value->is_array() ? value : nullptr;
}

}  // namespace screens
