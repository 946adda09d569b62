// SPDX-License-Identifier: GPL-3.0-or-later
// engine::HttpClient in a browser page: each request goes out through the
// page's Fetch API and its reply comes back on the event loop, as on the
// desktop. The reply cap holds while the body streams in (the transfer is
// abandoned once it is passed), and nothing here ever sends a request again.
// What a page cannot do: choose its connections (the browser keeps them),
// send the headers browsers keep for themselves (User-Agent, Content-Length,
// Connection...: left out rather than refused with an error on the console),
// or see a redirect it was told not to follow (that counts as no reply).
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/net/http_requests.h"

namespace engine {
namespace {

// The reply of one request, handed from the page's script to the client that
// sent it. The body is malloc'ed by the script and freed here.
using Completion = std::function<void(long status, std::string body, std::string error)>;

std::unordered_map<int, Completion>& inFlight() {
  static std::unordered_map<int, Completion> transfers;
  return transfers;
}

// clang-format off
EM_JS(void, brind_fetch_start, (int id, const char* method, const char* url, const char* headers,
                                const char* body, int bodyLength, int timeoutMs, int follow,
                                double limit), {
  Module.brindFetch(id, UTF8ToString(method), UTF8ToString(url), JSON.parse(UTF8ToString(headers)),
                    body ? HEAPU8.slice(body, body + bodyLength) : null, timeoutMs, !!follow, limit);
});

EM_JS(void, brind_fetch_abort, (int id), {
  Module.brindFetchAbort(id);
});
// clang-format on

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The headers a page may not set; the browser sends its own.
bool browserKeepsHeader(std::string_view name) {
  static const char* const kept[] = {"accept-charset",
                                     "accept-encoding",
                                     "access-control-request-headers",
                                     "access-control-request-method",
                                     "connection",
                                     "content-length",
                                     "cookie",
                                     "cookie2",
                                     "date",
                                     "dnt",
                                     "expect",
                                     "host",
                                     "keep-alive",
                                     "origin",
                                     "referer",
                                     "te",
                                     "trailer",
                                     "transfer-encoding",
                                     "upgrade",
                                     "user-agent",
                                     "via"};
  const std::string lower = lowerCase(name);
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
  return std::any_of(std::begin(kept), std::end(kept),
                     [&](const char* header) { return lower == header; });
}

int nextTransferId() {
  static int next = 1;
  return next++;
}

}  // namespace

// Called by the page's script when a transfer ends: status 0 with an error
// when no reply came. Takes ownership of `body`.
extern "C" EMSCRIPTEN_KEEPALIVE void brind_fetch_done(int id, int status, char* body,
                                                      int bodyLength, const char* error) {
  std::string reply = body ? std::string(body, static_cast<size_t>(bodyLength)) : std::string();
  std::free(body);
  auto it = inFlight().find(id);
  if (it == inFlight().end()) return;
  Completion done = std::move(it->second);
  inFlight().erase(it);
  done(status, std::move(reply), error ? std::string(error) : std::string());
}

// The transfers of one client, by request, so that cancelling or destroying
// the client aborts them in the page.
struct HttpClient::Worker {
  EventPoster poster;
  std::unordered_map<HttpRequestId, int> transfers;

  ~Worker() {
    for (const auto& [request, transfer] : transfers) {
      inFlight().erase(transfer);
      brind_fetch_abort(transfer);
    }
  }
};

HttpClient::HttpClient(EventPoster poster, std::size_t replyLimit)
    : listeners_(std::make_shared<Listeners>()), replyLimit_(replyLimit) {
  if (!poster) throw std::invalid_argument("HttpClient needs a poster to the event loop");
  worker_ = std::make_unique<Worker>();
  worker_->poster = std::move(poster);
}

HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::request(std::string url, std::string method, HttpRequestParams params,
                                  HttpListener listener) {
  const HttpRequestId id = nextId_++;
  listeners_->byId.emplace(id, std::move(listener));
  std::weak_ptr<Listeners> listeners = listeners_;
  EventPoster poster = worker_->poster;
  auto deliver = [listeners, poster](HttpResponse response) {
    poster([listeners, response = std::move(response)] {
      if (auto alive = listeners.lock()) alive->deliver(response);
    });
  };
  auto fail = [&](std::string why) {
    HttpResponse response;
    response.requestId = id;
    response.isError = true;
    response.errorMessage = std::move(why);
    deliver(std::move(response));
    return id;
  };

  std::string body;
  if (!params.bodyFile.empty()) {
    if (!http::readWholeFile(params.bodyFile, body))
      return fail("cannot read " + params.bodyFile.string());
  } else {
    body = std::move(params.body);
  }
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& header : params.headers) {
    if (!http::headerIsSafe(header)) return fail("malformed header");
    if (browserKeepsHeader(header.first)) continue;
    headers.push_back({header.first, header.second});
  }
  method = http::requestMethod(std::move(method));
  const bool sendsBody = method != "GET" && method != "HEAD";

  const int transfer = nextTransferId();
  worker_->transfers.emplace(id, transfer);
  Worker* worker = worker_.get();
  inFlight().emplace(transfer,
                     [id, deliver, worker](long status, std::string reply, std::string error) {
                       worker->transfers.erase(id);
                       HttpResponse response;
                       response.requestId = id;
                       response.isError = status == 0;
                       response.status = status;
                       response.errorMessage = std::move(error);
                       if (!response.isError) response.response = std::move(reply);
                       deliver(std::move(response));
                     });
  // The page cannot time the connection apart from the rest: the whole
  // transfer has the total time.
  const auto timeout = params.totalTimeout;
  brind_fetch_start(transfer, method.c_str(), url.c_str(), headers.dump().c_str(),
                    sendsBody ? body.data() : nullptr,
                    sendsBody ? static_cast<int>(body.size()) : 0,
                    static_cast<int>(timeout.count()), params.followRedirects ? 1 : 0,
                    static_cast<double>(replyLimit_));
  return id;
}

void HttpClient::cancel(HttpRequestId id) {
  if (listeners_->byId.erase(id) == 0) return;
  auto it = worker_->transfers.find(id);
  if (it == worker_->transfers.end()) return;
  inFlight().erase(it->second);
  brind_fetch_abort(it->second);
  worker_->transfers.erase(it);
}

}  // namespace engine
