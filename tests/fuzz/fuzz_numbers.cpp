// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in server replies: the gateway's bare numbers, and the texts numbers
// are written back as, which must read back as numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/gateway_client.h"
#include "online/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto number = online::readTrimmedNumber(text)) {
    if (!online::readNumber(online::numberText(*number))) __builtin_trap();
    online::saturatedWhole(*number);
  }
  online::replyNumber(text);
  return 0;
}
