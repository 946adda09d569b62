// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every HTTP backend shares: the checks a request's headers and method
// pass before they go out, and reading a file sent as the body. The backends
// (libcurl here, the page's Fetch API in the browser build) only carry the
// transfer itself; HttpClient's form and file posts are built on request() in
// http_requests.cpp, once for all of them.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "engine/net/http_client.h"

namespace engine::http {

// Header names compare without regard to case.
bool sameHeaderName(std::string_view a, std::string_view b);
bool hasHeader(const HttpHeaders& headers, std::string_view name);

// A line break inside a header would let a value smuggle in headers of its own.
bool headerIsSafe(const std::pair<std::string, std::string>& header);

// The verb as it goes out: upper case, "GET" when none is named.
std::string requestMethod(std::string method);

bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace engine::http
