// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asynchronous HTTP requests. Transfers run on one worker thread of the client;
// every reply is handed to the event loop through the poster given at
// construction, so listeners run on the event thread one at a time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/form_encoding.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpRequestId = std::uint64_t;

struct HttpResponse {
  HttpRequestId requestId = 0;
  // True when no HTTP reply arrived (refused, timed out, name not resolved,
  // unreadable upload file); an HTTP error status is not an error here.
  bool isError = false;
  long status = 0;  // the HTTP status; 0 when no reply arrived
  std::string response;
  std::string errorMessage;  // why the request failed, for development only
};

struct HttpRequestParams {
  HttpHeaders headers;
  std::string body;
  // When set, the file's bytes are sent as the body instead of `body`; the file
  // is read on the worker, when the transfer starts.
  std::filesystem::path bodyFile;
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  bool followRedirects = true;
};

using HttpListener = std::function<void(const HttpResponse&)>;
// Hands a callable to the event loop; called from the worker thread, so it must
// be safe to call from any thread.
using EventPoster = std::function<void(std::function<void()>)>;

class HttpClient {
 public:
  // Far above anything the game's services send, and small enough that a
  // server streaming without end cannot exhaust memory.
  static constexpr std::size_t kDefaultReplyLimit = 4 * 1024 * 1024;

  // A reply whose body grows past `replyLimit` bytes is abandoned and counts as
  // no reply. Every request goes out on a connection of its own and is never sent
  // again, not even when a kept connection drops as it leaves.
  explicit HttpClient(EventPoster poster, std::size_t replyLimit = kDefaultReplyLimit);
  // Stops the transfers in flight and joins the worker; replies already handed
  // to the event loop are dropped when they get there. Call on the event thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request and returns at once. `method` is "POST", "GET" (also when empty)
  // or any other verb. The listener is called exactly once, unless the request is cancelled
  // or the client destroyed first.
  HttpRequestId request(std::string url, std::string method, HttpRequestParams params,
                        HttpListener listener);

  // POST of form-encoded fields; the caller's headers are sent as given.
  HttpRequestId postForm(std::string url, HttpHeaders headers, const protocol::FormFields& fields,
                         HttpListener listener);

  // POST of a file as the raw body, with `contentType` as its Content-Type
  // unless the headers already name one.
  HttpRequestId uploadFile(std::string url, HttpHeaders headers, std::filesystem::path file,
                           std::string contentType, HttpListener listener);

  // The listener of a cancelled request is never called. Unknown ids are ignored.
  void cancel(HttpRequestId id);

  // Requests whose listener has not been called yet (nor cancelled).
  std::size_t pending() const;

 private:
  struct Worker;
  struct Listeners;
  std::shared_ptr<Listeners> listeners_;
  std::size_t replyLimit_;
  std::unique_ptr<Worker> worker_;
  HttpRequestId nextId_ = 1;
};

}  // namespace engine
