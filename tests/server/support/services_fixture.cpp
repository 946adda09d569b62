/*
 * Runs the game services inside the test process and posts forms to them over HTTP. Starting
 * builds the database, store, services and server, then a listener thread and a client for the
 * chosen port. Stopping ends the server and its thread alone, so a restart in the same test finds
 * the rows already written.
 */
#include <gtest/gtest.h>

#include "server/support/services_fixture.h"

#include "online/request_signing.h"
#include "server/migrations.h"
#include "server/support/running_server.h"

namespace server_test {

app::ServiceKeys shippedKeys() {
  return app::ServiceConfig::load(servicesFile(),
                                  [](const std::string&) { return std::optional<std::string>(); })
      .keys();
}

void ServicesTest::start(server::ServiceSettings settings) {
  stop();
  if (!pool_) {
    pool_ = std::make_unique<server::ConnectionPool>(
        server::connectionFactory("sqlite:" + (dir_ / "server.db").string()), 8);
    server::migrate(*pool_->acquire());
    store_ = std::make_unique<server::Store>(*pool_);
  }
  settings.keys = shippedKeys();
  settings.screenshotDir = dir_ / "screenshots";
  settings.accessLog = false;
  // stop() has joined the old listener by now, so no request still uses the services being
  // replaced.
  services_ = std::make_unique<server::GameServices>(*store_, settings);
  http_ = std::make_unique<httplib::Server>();
  services_->install(*http_);
  // Binding before the thread starts makes the port number known here for the client.
  const int port = http_->bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  client_ = std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(port));
}

void ServicesTest::stop() {
  if (!http_) return;
  while (!http_->is_running()) std::this_thread::yield();
  // httplib's stop() does nothing to a server that is not running yet, so without the wait above
  // join() could block forever.
  http_->stop();
  thread_.join();
  http_.reset();
}

httplib::Result ServicesTest::post(const std::string& path, const engine::FormFields& fields,
                                   const httplib::Headers& headers) {
  return client_->Post(path, headers, engine::formEncode(fields),
                       "application/x-www-form-urlencoded");
}

std::string ServicesTest::reply(const std::string& path, const engine::FormFields& fields) {
  const auto result = post(path, fields);
  return result ? result->body : "no reply";
}

std::string ServicesTest::sign(const std::string& device, const std::string& text) const {
  return online::enhashdid(shippedKeys(), device, text);
}

}  // namespace server_test
