#include "engine/form_encoding.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {

void ensureCurlReady() {
  // curl wants its global set-up before any other call; it counts the calls,
  // so sharing it with the HTTP client is harmless.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) throw std::runtime_error("libcurl could not be initialised");
}

struct CurlFree {
  void operator()(char* p) const { curl_free(p); }
};

}  // namespace

std::string formEscape(std::string_view text) {
  // A length of 0 would make curl measure the text with strlen.
  if (text.empty()) return {};
  if (text.size() > static_cast<size_t>(INT_MAX)) throw std::length_error("form value too long");
  ensureCurlReady();
  std::unique_ptr<char, CurlFree> escaped(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())));
  if (!escaped) throw std::bad_alloc();
  return escaped.get();
}

std::string formEncode(const FormFields& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += formEscape(key);
    body += '=';
    body += formEscape(value);
  }
  return body;
}

}  // namespace engine
