// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message digests as lowercase hexadecimal text, on nettle.
#include <string>
#include <string_view>

namespace protocol::digest {

std::string md4Hex(std::string_view data);
std::string md5Hex(std::string_view data);
std::string hmacMd5Hex(std::string_view key, std::string_view data);

}  // namespace protocol::digest
