// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON answers of the servers: the error-reporting status and the
// advertisement sequence, with the period read from its first entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/error_logger.h"
#include "online/marquell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const online::ErrorStatus ios = online::readErrorStatus(body, true);
  const online::ErrorStatus android = online::readErrorStatus(body, false);
  // Screenshots follow one flag for both platforms.
  if (ios.screenshots != android.screenshots) __builtin_trap();
  if (const auto sequence = online::decodeSequence(body)) {
    if (sequence->empty()) __builtin_trap();
    online::sequencePeriod(sequence->front());
  }
  return 0;
}
