// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form bodies for HTTP posts: every key and every value percent-escaped, pairs
// joined with "&" in the order given.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Escapes everything except the unreserved characters A-Z a-z 0-9 - . _ ~;
// a space becomes %20 and every byte of a multi-byte character is escaped.
std::string formEscape(std::string_view text);

// {{"action","getNewID"},{"playerName","A b"}} -> "action=getNewID&playerName=A%20b"
std::string formEncode(const FormFields& fields);

}  // namespace protocol
