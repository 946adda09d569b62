// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's endpoints on a loopback port of this test program, over a
// fresh SQLite database, with the game's shipped service settings, and a
// client that posts forms as the game does.
#include <httplib.h>

#include <memory>
#include <string>

#include "protocol/form_encoding.h"
#include "protocol/service_config.h"
#include "server/game_services.h"
#include "server/http_server.h"
#include "support/temp_dir.h"

namespace server_test {

protocol::ServiceKeys shippedKeys();

class ServicesTest : public testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override { stop(); }
  // Restarts the endpoints with these settings (keys and folder filled in).
  void start(server::ServiceSettings settings, server::HttpLimits limits = {});
  void stop();

  httplib::Result post(const std::string& path, const protocol::FormFields& fields,
                       const httplib::Headers& headers = {});
  // The reply's body, or "no reply".
  std::string reply(const std::string& path, const protocol::FormFields& fields);
  // The request-signing hash the game would send.
  std::string sign(const std::string& device, const std::string& text) const;

  brind_test::TempDir dir_;
  std::unique_ptr<server::ConnectionPool> pool_;
  std::unique_ptr<server::Store> store_;
  std::unique_ptr<server::GameServices> services_;
  std::unique_ptr<server::HttpServer> http_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace server_test
