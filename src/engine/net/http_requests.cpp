// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/net/http_requests.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "protocol/form_encoding.h"

namespace engine {
namespace http {

bool sameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool hasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return sameHeaderName(h.first, name); });
}

bool headerIsSafe(const std::pair<std::string, std::string>& header) {
  auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
  return !header.first.empty() && header.first.find(':') == std::string::npos &&
         clean(header.first) && clean(header.second);
}

std::string requestMethod(std::string method) {
  if (method.empty()) return "GET";
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return method;
}

bool readWholeFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace http

HttpRequestId HttpClient::postForm(std::string url, HttpHeaders headers,
                                   const protocol::FormFields& fields, HttpListener listener) {
  HttpRequestParams params;
  params.headers = std::move(headers);
  params.body = protocol::formEncode(fields);
  return request(std::move(url), "POST", std::move(params), std::move(listener));
}

HttpRequestId HttpClient::uploadFile(std::string url, HttpHeaders headers,
                                     std::filesystem::path file, std::string contentType,
                                     HttpListener listener) {
  HttpRequestParams params;
  if (!contentType.empty() && !http::hasHeader(headers, "Content-Type"))
    headers.emplace_back("Content-Type", std::move(contentType));
  params.headers = std::move(headers);
  params.bodyFile = std::move(file);
  return request(std::move(url), "POST", std::move(params), std::move(listener));
}

std::size_t HttpClient::pending() const {
  return listeners_->byId.size();
}

}  // namespace engine
