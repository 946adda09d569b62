// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "engine/net/http_requests.h"

namespace engine {
namespace {

void ensureCurlReady() {
  // curl wants its global set-up before any other call and only here; it is
  // never torn down because other threads may still be using it at exit.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) throw std::runtime_error("libcurl could not be initialised");
}

// BRIND_CA_FILE names a file of certificates (PEM) trusted instead of the
// system's, for a server whose certificate a private authority signed, such
// as a test's; certificates and host names are checked as always.
const std::string& trustedCertificates() {
  static const std::string file = [] {
    const char* value = std::getenv("BRIND_CA_FILE");
    return std::string(value ? value : "");
  }();
  return file;
}

struct Job {
  HttpRequestId id = 0;
  std::string url;
  std::string method;
  HttpRequestParams params;
};

// One transfer owned by the worker thread, from start to completion.
struct Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string received;
  std::size_t replyLimit = 0;
  bool overLimit = false;
  std::array<char, CURL_ERROR_SIZE> error{};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

// Returning less than was handed over makes curl abandon the transfer.
size_t appendReceived(char* data, size_t size, size_t count, void* target) {
  auto& t = *static_cast<Transfer*>(target);
  const size_t bytes = size * count;
  if (bytes > t.replyLimit - t.received.size()) {
    t.overLimit = true;
    return 0;
  }
  t.received.append(data, bytes);
  return bytes;
}

}  // namespace

struct HttpClient::Worker {
  Worker(EventPoster poster, std::weak_ptr<Listeners> listeners, std::size_t replyLimit)
      : poster_(std::move(poster)), listeners_(std::move(listeners)), replyLimit_(replyLimit) {
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl could not create a transfer set");
    thread_ = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& [id, transfer] : active_) curl_multi_remove_handle(multi_, transfer->easy);
    active_.clear();
    curl_multi_cleanup(multi_);
  }

  void submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(job));
    }
    curl_multi_wakeup(multi_);
  }

  void cancel(HttpRequestId id) {
    {
      std::lock_guard lock(mutex_);
      auto waiting = std::find_if(incoming_.begin(), incoming_.end(),
                                  [id](const Job& job) { return job.id == id; });
      if (waiting != incoming_.end()) {
        incoming_.erase(waiting);
        return;
      }
      cancelled_.push_back(id);
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void run() {
    while (takeNewWork()) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      collectFinished();
      curl_multi_poll(multi_, nullptr, 0, pollTimeoutMs(), nullptr);
    }
  }

  // Without transfers the thread sleeps until curl_multi_wakeup (a request,
  // a cancel, the end), not waking on a timer; with some, until curl's next
  // timeout is due.
  int pollTimeoutMs() {
    constexpr long kIdleMs = 24L * 60 * 60 * 1000, kBusyMs = 1000;
    if (active_.empty()) return int(kIdleMs);
    long due = -1;
    curl_multi_timeout(multi_, &due);
    return int(due < 0 ? kBusyMs : std::min(due, kBusyMs));
  }

  // Starts the submitted jobs and drops the cancelled transfers; false once the
  // client is shutting down.
  bool takeNewWork() {
    std::vector<Job> jobs;
    std::vector<HttpRequestId> cancelled;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      jobs.swap(incoming_);
      cancelled.swap(cancelled_);
    }
    for (HttpRequestId id : cancelled) drop(id);
    for (Job& job : jobs) start(std::move(job));
    return true;
  }

  void drop(HttpRequestId id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    curl_multi_remove_handle(multi_, it->second->easy);
    active_.erase(it);
  }

  void start(Job job) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = job.id;
    transfer->replyLimit = replyLimit_;
    std::string problem = prepare(job, *transfer);
    if (!problem.empty()) {
      post(failure(job.id, problem));
      return;
    }
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      post(failure(job.id, "the transfer could not be started"));
      return;
    }
    active_.emplace(job.id, std::move(transfer));
  }

  // Sets up the easy handle; returns why the request cannot go out, or "".
  static std::string prepare(Job& job, Transfer& t) {
    HttpRequestParams& p = job.params;
    if (!p.bodyFile.empty() && !http::readWholeFile(p.bodyFile, t.body))
      return "cannot read " + p.bodyFile.string();
    if (p.bodyFile.empty()) t.body = std::move(p.body);
    for (const auto& header : p.headers) {
      if (!http::headerIsSafe(header)) return "malformed header";
      // "Name;" is curl's way of sending a header with an empty value.
      std::string line = header.first + (header.second.empty() ? ";" : ": " + header.second);
      t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // Without this curl waits for "100 Continue" before sending larger bodies.
    if (!http::hasHeader(p.headers, "Expect")) t.headers = curl_slist_append(t.headers, "Expect:");
    if (!t.headers) return "out of memory";

    t.easy = curl_easy_init();
    if (!t.easy) return "the transfer could not be created";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(p.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(p.totalTimeout.count()));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, p.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendReceived);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // A declared length over the limit is refused before any of it arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.replyLimit));
    // curl sends a request again, unasked, when a kept connection turns out to
    // be closed as it goes out; a request of its own connection never is. The
    // services must not see a promotional code or a report twice.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error.data());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (!trustedCertificates().empty()) {
      curl_easy_setopt(e, CURLOPT_CAINFO, trustedCertificates().c_str());
    }
    setMethod(e, http::requestMethod(job.method), t.body, !p.bodyFile.empty());
    return {};
  }

  static void setMethod(CURL* e, const std::string& method, const std::string& body, bool hasFile) {
    if (method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      return;
    }
    if (method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      return;
    }
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST" || !body.empty() || hasFile) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    }
  }

  void collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      HttpResponse response = outcome(*t, message->data.result);
      drop(t->id);
      post(std::move(response));
    }
  }

  static HttpResponse outcome(Transfer& t, CURLcode result) {
    if (t.overLimit) return failure(t.id, "the reply is longer than the limit");
    if (result != CURLE_OK)
      return failure(t.id, t.error[0] ? t.error.data() : curl_easy_strerror(result));
    HttpResponse response;
    response.requestId = t.id;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.response = std::move(t.received);
    return response;
  }

  static HttpResponse failure(HttpRequestId id, std::string why) {
    HttpResponse response;
    response.requestId = id;
    response.isError = true;
    response.errorMessage = std::move(why);
    return response;
  }

  void post(HttpResponse response) {
    poster_([listeners = listeners_, response = std::move(response)] {
      if (auto alive = listeners.lock()) alive->deliver(response);
    });
  }

  EventPoster poster_;
  std::weak_ptr<Listeners> listeners_;
  std::size_t replyLimit_;
  CURLM* multi_ = nullptr;
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> active_;  // worker thread only

  std::mutex mutex_;
  std::vector<Job> incoming_;
  std::vector<HttpRequestId> cancelled_;
  bool stopping_ = false;

  std::thread thread_;  // last: starts once everything above exists
};

HttpClient::HttpClient(EventPoster poster, std::size_t replyLimit)
    : listeners_(std::make_shared<Listeners>()), replyLimit_(replyLimit) {
  if (!poster) throw std::invalid_argument("HttpClient needs a poster to the event loop");
  ensureCurlReady();
  worker_ = std::make_unique<Worker>(std::move(poster), listeners_, replyLimit_);
}

HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::request(std::string url, std::string method, HttpRequestParams params,
                                  HttpListener listener) {
  const HttpRequestId id = nextId_++;
  listeners_->byId.emplace(id, std::move(listener));
  worker_->submit(Job{id, std::move(url), std::move(method), std::move(params)});
  return id;
}

void HttpClient::cancel(HttpRequestId id) {
  if (listeners_->byId.erase(id) == 0) return;
  worker_->cancel(id);
}

}  // namespace engine
