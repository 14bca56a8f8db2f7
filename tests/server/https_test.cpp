// The loopback server over HTTPS: trusted through SSL_CERT_FILE, refused without it.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "server/loopback_server.hpp"
#include "server/test_client.hpp"

namespace fetchling::testing {
namespace {

using namespace std::chrono_literals;
using web::http::methods;

// The trust object is declared first, so it is destroyed last and stays in place while the server
// and the client exist.
TEST(Https, TrustedThroughTheTestCa) {
  const ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https);
  Reply untilClose;
  untilClose.body = DeterministicBytes(4, 0, 100000);
  untilClose.framing = Reply::Framing::CloseDelimited;
  server.Route("/until-close", Always(untilClose));
  EXPECT_EQ(server.Url("/x"), "https://127.0.0.1:" + std::to_string(server.Port()) + "/x");
  auto client = MakeClient(server.Url());

  const ReceivedRequest echoed =
      ParseEcho(BodyOf(client.request(methods::PUT, "/echo", "sealed").get()));
  EXPECT_EQ(echoed.method, "PUT");
  EXPECT_EQ(echoed.body, "sealed");
  EXPECT_TRUE(BodyOf(client.request(methods::GET, "/bytes?n=3000000&seed=2").get()) ==
              DeterministicBytes(2, 0, 3000000));
  // The end of a close-delimited body over TLS is a close_notify, which the client accepts.
  EXPECT_TRUE(BodyOf(client.request(methods::GET, "/until-close").get()) ==
              DeterministicBytes(4, 0, 100000));
  // The PUT and the two GETs each arrived exactly once.
  EXPECT_EQ(server.Received().size(), 3u);
}

TEST(Https, StopsPromptlyWithAHeldRequestAndAHandshakeNeverMade) {
  const ScopedCaTrust trust;
  // Held by pointer so that reset() runs the destructor inside the timed span below.
  auto server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https);
  Reply hold;
  hold.hold = true;
  server->Route("/hold", Always(hold));
  auto client = MakeClient(server->Url());
  auto held = client.request(methods::GET, "/hold");
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket silent(io);  // connects, never says hello
  silent.connect({boost::asio::ip::address_v4::loopback(), server->Port()});
  // Only the /hold request can ever be counted here: the silent socket is an open connection that
  // sends no bytes, so one request goes with two connections.
  ASSERT_TRUE(server->WaitForRequests(1, 5s));
  ASSERT_TRUE(server->WaitForOpenConnections(2, 5s));
  ASSERT_EQ(server->OpenConnections(), 2u);

  const auto started = std::chrono::steady_clock::now();
  // The destructor has to give up both the unanswered request and the unfinished handshake;
  // waiting for either would break the one second limit. The held request then ends in an
  // exception, as no reply was ever sent.
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_THROW(held.get(), web::http::http_exception);
}

TEST(Https, RefusedWithoutTheTestCa) {
  std::optional<std::string> saved;
  // Copied into a string because the pointer from getenv may not survive the unsetenv below.
  if (const char* value = std::getenv("SSL_CERT_FILE")) saved = value;
  unsetenv("SSL_CERT_FILE");  // the system's trust store, which has never heard of the test CA
  LoopbackServer server(LoopbackServer::Scheme::Https);
  auto client = MakeClient(server.Url());
  EXPECT_THROW(client.request(methods::GET, "/echo").get(), web::http::http_exception);
  // The client gives up during the handshake, before it sends any HTTP, so the server sees a
  // connection but no request.
  EXPECT_TRUE(server.Received().empty());
  EXPECT_TRUE(server.WaitForOpenConnections(0, 5s));
  // The environment belongs to the whole process, so later tests need the old value back. The
  // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
  if (saved) setenv("SSL_CERT_FILE", saved->c_str(), 1);
}

TEST(Https, CertificateFilesExist) {
  const TestCertificateFiles& files = TestCertificates();
  EXPECT_EQ(TestCaFile(), files.caFile);
  for (const std::string& path : {files.caFile, files.certificateFile, files.privateKeyFile}) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    // Ten characters of "-----BEGIN" and a terminating zero, which the initializer supplies and
    // fread leaves alone.
    char start[11] = {};
    EXPECT_EQ(std::fread(start, 1, 10, file), 10u);
    EXPECT_STREQ(start, "-----BEGIN");
    std::fclose(file);
  }
}

}  // namespace
}  // namespace fetchling::testing
