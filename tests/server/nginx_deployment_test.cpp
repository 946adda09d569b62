// SPDX-License-Identifier: GPL-3.0-or-later
// The server as it is deployed: nginx in front with TLS (a certificate signed
// by an authority made here), the server behind it with --behind-proxy, and
// the real game talking HTTPS to nginx, trusting that authority through
// BRIND_CA_FILE with verification on. Skipped where nginx or openssl is missing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "server/support/game_session.h"
#include "server/support/running_server.h"
#include "server/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kNginx = "/usr/sbin/nginx";

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A loopback port nobody listens on at the moment.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool accepting(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// An authority and a certificate it signed for 127.0.0.1, made with openssl.
bool makeCertificates(const fs::path& dir) {
  const std::string d = "'" + dir.string() + "/";
  std::ofstream(dir / "server.ext") << "subjectAltName=IP:127.0.0.1\n"
                                       "basicConstraints=CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string commands = "openssl req -x509" + ec + " -keyout " + d + "ca.key' -out " + d +
                               "ca.pem' -days 2 -subj '/CN=Brindlewick test authority'"
                               " -addext 'basicConstraints=critical,CA:TRUE'"
                               " -addext 'keyUsage=critical,keyCertSign,cRLSign'"
                               " && openssl req" +
                               ec + " -keyout " + d + "server.key' -out " + d +
                               "server.csr' -subj '/CN=127.0.0.1'"
                               " && openssl x509 -req -in " +
                               d + "server.csr' -CA " + d + "ca.pem' -CAkey " + d +
                               "ca.key' -CAcreateserial -out " + d +
                               "server.pem' -days 2 -extfile " + d + "server.ext'";
  return std::system(("(" + commands + ") > " + d + "openssl.log' 2>&1").c_str()) == 0;
}

// nginx as docs/server.md sets it up, in a folder of its own, one process.
void writeNginxConfig(const fs::path& dir, int port, int serverPort) {
  const std::string d = dir.string();
  std::ofstream conf(dir / "nginx.conf");
  if (geteuid() == 0) conf << "user root;\n";
  conf << "master_process off;\n"
       << "pid " << d << "/nginx.pid;\n"
       << "error_log " << d << "/error.log info;\n"
       << "events { worker_connections 256; }\n"
       << "http {\n"
       << "  access_log " << d << "/access.log;\n"
       << "  client_body_temp_path " << d << "/body;\n"
       << "  proxy_temp_path " << d << "/proxy;\n"
       << "  fastcgi_temp_path " << d << "/fastcgi;\n"
       << "  uwsgi_temp_path " << d << "/uwsgi;\n"
       << "  scgi_temp_path " << d << "/scgi;\n"
       << "  server {\n"
       << "    listen 127.0.0.1:" << port << " ssl;\n"
       << "    ssl_certificate " << d << "/server.pem;\n"
       << "    ssl_certificate_key " << d << "/server.key;\n"
       << "    client_max_body_size 2m;\n"
       << "    location / {\n"
       << "      proxy_pass http://127.0.0.1:" << serverPort << ";\n"
       << "      proxy_set_header Host $host;\n"
       << "      proxy_set_header X-Real-IP $remote_addr;\n"
       << "      proxy_http_version 1.1;\n"
       << "      proxy_set_header Connection \"\";\n"
       << "    }\n"
       << "  }\n"
       << "}\n";
}

TEST(NginxDeploymentTest, TheGameRegistersOverHttpsThroughNginx) {
  if (!fs::exists(kNginx) || std::system("command -v openssl > /dev/null") != 0) {
    GTEST_SKIP() << "nginx or openssl is not installed here";
  }
  brind_test::TempDir dir;
  const fs::path tls = dir.path() / "nginx";
  fs::create_directories(tls);
  ASSERT_TRUE(makeCertificates(tls)) << readAll(tls / "openssl.log");

  server_test::RunningServer server(dir.path() / "server", "", {"--behind-proxy"});
  const int port = freePort();
  writeNginxConfig(tls, port, server.port());
  server_test::ChildProcess nginx(
      {kNginx, "-p", tls.string(), "-c", (tls / "nginx.conf").string(), "-g", "daemon off;"}, {},
      tls / "nginx.stderr");
  for (int wait = 0; wait < 100 && !accepting(port); ++wait) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(accepting(port)) << readAll(tls / "nginx.stderr") << readAll(tls / "error.log");

  server::ConnectionPool pool(
      server::connectionFactory("sqlite:" + (dir.path() / "server" / "brindlewick.db").string()),
      1);
  server::Store store(pool);
  const std::string url = "https://127.0.0.1:" + std::to_string(port);
  {
    server_test::Launch trusting;
    trusting.data = dir.path() / "game";
    trusting.serverUrl = url;
    trusting.environment = {{"BRIND_CA_FILE", (tls / "ca.pem").string()}};
    server_test::GameSession game(trusting);
    ASSERT_TRUE(game.advanceUntil([&] {
      const auto players = store.players();
      return players.size() == 1 && !players[0].pushToken.empty();
    })) << server.log()
        << readAll(tls / "error.log") << game.errors();
    EXPECT_EQ(game.quit(), 0);
  }
  const std::string proxied = readAll(tls / "access.log");
  EXPECT_NE(proxied.find("\"POST /brindlewick/gateway.php HTTP/1.1\" 200"), std::string::npos)
      << proxied;
  EXPECT_NE(server.log().find("POST /brindlewick/gateway.php 200"), std::string::npos);

  // Without the authority the certificate is not trusted: nothing gets through.
  {
    server_test::Launch untrusting;
    untrusting.data = dir.path() / "game-2";
    untrusting.serverUrl = url;
    server_test::GameSession game(untrusting);
    EXPECT_TRUE(game.advanceUntil([&] {
      return readAll(tls / "error.log").find("unknown ca") != std::string::npos;
    })) << readAll(tls / "error.log");
    EXPECT_EQ(game.quit(), 0);
  }
  EXPECT_EQ(store.players().size(), 1u);
}

}  // namespace
