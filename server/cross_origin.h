// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pages served from another origin (the game built for a browser) may call
// the endpoints when the server was started with their origin: a browser
// reads a reply only when it names the page's origin, and asks first with an
// OPTIONS request (a preflight) before a request it does not count as simple,
// such as the screenshot upload with its own headers and image type.
// With no origin given, nothing changes: no reply names an origin and OPTIONS
// is refused like any other method.
#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"

namespace server {

// `text` as the browser serialises an origin (scheme, host and port in lower
// case, no path), or nothing when it is not an http or https origin. A
// trailing slash or a path, the usual slip, never matches a browser's Origin
// header and is refused here.
std::optional<std::string> normalisedOrigin(const std::string& text);

class CrossOrigin {
 public:
  // Origins as normalisedOrigin gives them.
  explicit CrossOrigin(std::vector<std::string> allowedOrigins);

  // The answer to a preflight (OPTIONS with an Origin and the method it
  // asks for) when origins were given: 204 with the permissions for an
  // allowed origin, 403 for any other. Nothing for every other request.
  std::optional<Reply> preflight(const HttpRequest& request) const;
  // Names the request's origin in the reply when it is allowed.
  void allowReading(const HttpRequest& request, Reply& reply) const;

 private:
  bool allowed(const std::string& origin) const;

  std::vector<std::string> origins_;
};

}  // namespace server
