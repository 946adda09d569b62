// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The maker's commands on the same binary: promotional codes, the
// advertisement sequence, error reporting, recent reports and the players as
// CSV. Each writes its result to `out` and returns the process's exit code.
#include <iosfwd>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

// `args` starts with the command's name. Unknown commands and malformed
// arguments print to `err` and return 2.
int runAdminCommand(Store& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);
bool isAdminCommand(const std::string& name);

// A field of a CSV line, quoted when it must be, and made text when a
// spreadsheet would take it for a formula.
std::string csvField(const std::string& value);
// `text` safe to print on a terminal: control characters, bytes that are no
// UTF-8 and the backslash shown as escapes ("\x1b", "\n", "\\").
std::string printable(const std::string& text);
// An ISO 8601 date ("2027-01-31", midnight UTC) or date-time
// ("2027-01-31T18:00", "...:30", "...Z", "...+03:00"; UTC without a zone), in
// the years 1970 to 9999, as Unix seconds; nothing for anything else.
std::optional<int64_t> parseExpiry(const std::string& text);

}  // namespace server
