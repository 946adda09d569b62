// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a board screen's parameter record. A record comes from the screen
// before, and also from --params and the automation driver, so it may hold
// anything: each field is read by one rule here, and what does not pass it
// reads as absent, so the screen falls back to its default.
//
// A whole-number field is a JSON integer. One beyond int64_t (a large unsigned
// integer, or a number JSON can only write as a double, like 1e300) is held at
// the end it lies past. A double within range (2.5, or even 2.0) is not a
// whole number of the record and reads as absent, as do text, true and null.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace screens {

class ParameterRecord {
 public:
  // `record` is kept by reference; anything but an object holds no fields.
  explicit ParameterRecord(const nlohmann::json& record) : record_(record) {}

  std::optional<int64_t> wholeNumber(std::string_view key) const;
  // The whole number held at the ends of int.
  std::optional<int> smallNumber(std::string_view key) const;
  // The field when it is an array.
  const nlohmann::json* array(std::string_view key) const;

 private:
  const nlohmann::json* field(std::string_view key) const;

  const nlohmann::json& record_;
};

}  // namespace screens
