// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every HTTP backend shares: the checks a request's headers and method
// pass before they go out, and reading a file sent as the body. The backends
// (libcurl here, the page's Fetch API in the browser build) only carry the
// transfer itself; the listeners waiting for replies are kept alike, and
// HttpClient's form and file posts are built on request() in
// http_requests.cpp, once for all of them.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/net/http_client.h"

namespace engine {

// The listeners of the requests not answered yet, by request.
struct HttpClient::Listeners {
  // Touched on the event thread only: by request, cancel and the delivered replies.
  std::unordered_map<HttpRequestId, HttpListener> byId;

  void deliver(const HttpResponse& response) {
    auto it = byId.find(response.requestId);
    if (it == byId.end()) return;  // cancelled meanwhile
    // Taken out first: the listener may start requests or destroy the client.
    HttpListener listener = std::move(it->second);
    byId.erase(it);
    if (listener) listener(response);
  }
};

}  // namespace engine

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
