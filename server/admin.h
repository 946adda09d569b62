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

// A field of a CSV line, quoted when it must be.
std::string csvField(const std::string& value);
// "2027-01-31" (midnight UTC) or Unix seconds; nothing when malformed.
std::optional<int64_t> parseExpiry(const std::string& text);

}  // namespace server
