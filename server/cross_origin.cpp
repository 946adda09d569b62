// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/cross_origin.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

// What the game sends: the form posts' headers, and the screenshot upload's
// report id, action and image type. User-Agent is listed for a client that
// sets it; browsers leave it out.
constexpr const char* kAllowedHeaders = "Content-Type, Accept-Language, User-Agent, id, action";
constexpr const char* kAllowedMethods = "POST, GET";
// A browser asks again after ten minutes at most.
constexpr const char* kPreflightSeconds = "600";

bool allDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool hostCharacter(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
}

}  // namespace

std::optional<std::string> normalisedOrigin(const std::string& text) {
  std::string origin = text;
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto schemeEnd = origin.find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  const std::string scheme = origin.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const std::string authority = origin.substr(schemeEnd + 3);
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), hostCharacter)) {
    return std::nullopt;
  }
  // The port after the last colon, unless that colon is inside an IPv6 address.
  const auto colon = authority.rfind(':');
  const auto bracket = authority.rfind(']');
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    if (colon == 0 || !allDigits(authority.substr(colon + 1))) return std::nullopt;
  }
  return origin;
}

CrossOrigin::CrossOrigin(std::vector<std::string> allowedOrigins)
    : origins_(std::move(allowedOrigins)) {}

bool CrossOrigin::allowed(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::optional<Reply> CrossOrigin::preflight(const HttpRequest& request) const {
  if (origins_.empty() || request.method != "OPTIONS") return std::nullopt;
  const std::string origin = request.header("origin");
  if (origin.empty() || request.header("access-control-request-method").empty()) {
    return std::nullopt;
  }
  if (!allowed(origin)) return Reply{403, "origin not allowed"};
  Reply reply{204, ""};
  reply.headers = {{"Access-Control-Allow-Methods", kAllowedMethods},
                   {"Access-Control-Allow-Headers", kAllowedHeaders},
                   {"Access-Control-Max-Age", kPreflightSeconds}};
  return reply;
}

void CrossOrigin::allowReading(const HttpRequest& request, Reply& reply) const {
  if (origins_.empty()) return;
  // Caches between keep one copy per origin.
  reply.headers.emplace_back("Vary", "Origin");
  const std::string origin = request.header("origin");
  if (!origin.empty() && allowed(origin)) {
    reply.headers.emplace_back("Access-Control-Allow-Origin", origin);
  }
}

}  // namespace server
