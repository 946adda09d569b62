// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "server/support/services_fixture.h"

#include "protocol/request_signing.h"
#include "server/migrations.h"
#include "server/support/running_server.h"

namespace server_test {

protocol::ServiceKeys shippedKeys() {
  return protocol::ServiceConfig::load(
             servicesFile(), [](const std::string&) { return std::optional<std::string>(); })
      .keys();
}

void ServicesTest::start(server::ServiceSettings settings, server::HttpLimits limits) {
  stop();
  if (!pool_) {
    pool_ = std::make_unique<server::ConnectionPool>(
        server::connectionFactory("sqlite:" + (dir_ / "server.db").string()), 8);
    server::migrate(*pool_->acquire());
    store_ = std::make_unique<server::Store>(*pool_);
  }
  settings.keys = shippedKeys();
  settings.accessLog = false;
  services_ = std::make_unique<server::GameServices>(*store_, settings);
  limits.workers = 4;
  http_ = std::make_unique<server::HttpServer>(
      limits, [this](const server::HttpRequest& request) { return services_->handle(request); });
  port_ = http_->listen("127.0.0.1", 0);
  http_->start();
  client_ = std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(port_));
}

void ServicesTest::stop() {
  client_.reset();
  http_.reset();
}

httplib::Result ServicesTest::post(const std::string& path, const protocol::FormFields& fields,
                                   const httplib::Headers& headers) {
  return client_->Post(path, headers, protocol::formEncode(fields),
                       "application/x-www-form-urlencoded");
}

std::string ServicesTest::reply(const std::string& path, const protocol::FormFields& fields) {
  const auto result = post(path, fields);
  return result ? result->body : "no reply";
}

std::string ServicesTest::sign(const std::string& device, const std::string& text) const {
  return protocol::enhashdid(shippedKeys(), device, text);
}

}  // namespace server_test
