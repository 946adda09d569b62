// SPDX-License-Identifier: GPL-3.0-or-later
// The stored text of a recent board (`last_words`, `prev_words`), which a
// damaged save can hold anything in: the categories it excludes and its entries,
// which must survive being written back and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "boards/board_generator.h"
#include "boards/board_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boards::drawnCategories(text);
  const auto board = nlohmann::json::parse(text, nullptr, false);
  const auto entries = boards::boardFromJson(board);
  const auto stored = boards::boardToJson(entries).dump();
  if (boards::boardFromJson(nlohmann::json::parse(stored)) != entries) __builtin_trap();
  if (boards::drawnCategories(stored).size() > entries.size()) __builtin_trap();
  return 0;
}
