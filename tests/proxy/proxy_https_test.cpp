// https through a proxy: a CONNECT tunnel, in which the proxy sees only encrypted bytes, the
// certificate checked against the server's name, not the proxy's, and the tunnels of one
// user's credentials never carrying another's queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/query_game.hpp"
#include "server/forward_proxy.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::ForwardProxy;
using fetchling::testing::LoopbackServer;
using fetchling::testing::ProxiedRequest;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;
using fetchling_test::Wide;

const ForwardProxy::Credentials kAda{"ada", "s3cret"};
constexpr char16_t kRefused[] =
    u"The proxy refused the query: it asks for a user name and password (407 Proxy "
    u"Authentication Required), and none were given or they were refused.";

void SetProxy(QueryGame& game, const std::string& address, std::u16string user = u"",
              std::u16string password = u"") {
  game.Object().Action(fetchling_test::kSetProxy,
                       {Wide(address), std::move(user), std::move(password)});
}

TEST(ProxyHttps, TunnelCarriesOnlyEncryptedBytes) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer origin(LoopbackServer::Scheme::Https);
  ForwardProxy proxy(kAda);
  QueryGame game;
  SetProxy(game, proxy.Url(), u"ada", u"s3cret");
  game.SetBodyText(u"the plaintext of a secret score", u"text/plain");
  game.Run(u"POST", origin.Url("/echo"), u"tunnelled");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, std::vector<ErrorEvent>{});
  EXPECT_EQ(game.completed, std::vector<std::u16string>{u"tunnelled"});

  const std::vector<ProxiedRequest> seen = proxy.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "127.0.0.1:" + std::to_string(origin.Port()));
  EXPECT_EQ(seen[0].headers.at("proxy-authorization"), "Basic YWRhOnMzY3JldA==");
  // A TLS record (a handshake's) opens what went through, and nothing of the request shows.
  ASSERT_FALSE(seen[0].tunnelled.empty());
  EXPECT_EQ(seen[0].tunnelled[0], '\x16');
  for (const char* plain : {"secret score", "POST", "/echo", "s3cret", "YWRhOnMzY3JldA"}) {
    EXPECT_EQ(seen[0].tunnelled.find(plain), std::string::npos) << plain;
  }
  ASSERT_EQ(origin.Received().size(), 1u);
  EXPECT_EQ(origin.Received()[0].body, "the plaintext of a secret score");
  EXPECT_EQ(origin.Received()[0].headers.count("proxy-authorization"), 0u);
}

TEST(ProxyHttps, CertificateIsCheckedThroughTheTunnel) {
  // Not trusted: the tunnel is up, and the server's certificate is refused all the same.
  LoopbackServer origin(LoopbackServer::Scheme::Https);
  ForwardProxy proxy;
  QueryGame game;
  SetProxy(game, proxy.Url());
  game.Run(u"GET", origin.Url("/echo"), u"untrusted");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{{u"Error in SSL handshake", fetchling_test::kRunning}}));
  EXPECT_EQ(proxy.Seen().size(), 1u);
  EXPECT_TRUE(origin.Received().empty());
}

TEST(ProxyHttps, RefusedCredentialsAndUnreachableProxy) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer origin(LoopbackServer::Scheme::Https);
  std::string gone;
  {
    const ForwardProxy stopped;
    gone = stopped.Url();
  }
  ForwardProxy proxy(kAda);
  const struct {
    const char* what;
    std::string address;
    std::u16string user;
    std::u16string password;
    std::u16string error;
  } cases[] = {
      {"no credentials", proxy.Url(), u"", u"", kRefused},
      {"a wrong password", proxy.Url(), u"ada", u"wrong", kRefused},
      {"no proxy there", gone, u"", u"", u"Failed to connect to the proxy " + Wide(gone) + u"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryGame game;
    SetProxy(game, c.address, c.user, c.password);
    game.Run(u"GET", origin.Url("/echo"), u"refused");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, fetchling_test::kRunning}}));
    EXPECT_TRUE(game.completed.empty());
  }
  EXPECT_TRUE(origin.Received().empty());
}

TEST(ProxyHttps, OtherCredentialsGetATunnelOfTheirOwn) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer origin(LoopbackServer::Scheme::Https);
  ForwardProxy proxy(kAda);
  QueryGame game;
  SetProxy(game, proxy.Url(), u"ada", u"s3cret");
  game.Run(u"GET", origin.Url("/echo"), u"ada");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // Ada's tunnel is open and idle; a query with wrong credentials must not ride in it.
  SetProxy(game, proxy.Url(), u"ada", u"wrong");
  game.Run(u"GET", origin.Url("/echo"), u"wrong");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // Nor one that goes direct.
  SetProxy(game, "");
  game.Run(u"GET", origin.Url("/echo"), u"direct");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"ada", u"direct"}));
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{kRefused, fetchling_test::kRunning}}));
  const std::vector<ProxiedRequest> seen = proxy.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].answer, 200);
  EXPECT_EQ(seen[1].answer, 407);
  EXPECT_NE(seen[0].connection, seen[1].connection);
  EXPECT_EQ(origin.Received().size(), 2u);
}

}  // namespace
