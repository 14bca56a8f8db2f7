// HTTPS: a server whose certificate the system trusts is queried; any other is refused. A new
// connection to a host resumes the TLS session of an earlier one.
#include <gtest/gtest.h>

#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling_test::QueryGame;

TEST(Https, TrustedCertificateCompletes) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https);
  QueryGame game;
  game.SetBodyText(u"secret", u"text/plain");
  game.Run(u"POST", server.Url("/echo"), u"secure");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"secure"}));
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].body, "secret");
}

TEST(Https, ANewConnectionResumesTheSessionOfAnEarlierOne) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https);
  fetchling::testing::Reply closing;
  closing.extraHeaders = {{"Connection", "close"}};
  server.Route("/close", fetchling::testing::Always(closing));
  QueryGame game;
  // One after another: each answer closes its connection, so each query needs a new one.
  for (const char16_t* name : {u"first", u"second", u"third"}) {
    game.Run(u"GET", server.Url("/close"), name);
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
  }
  EXPECT_TRUE(game.errors.empty());
  const std::vector<fetchling::testing::ReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_NE(received[0].connection, received[1].connection);
  EXPECT_NE(received[1].connection, received[2].connection);
  EXPECT_FALSE(received[0].resumedTls) << "nothing to resume on the first";
  EXPECT_TRUE(received[1].resumedTls);
  EXPECT_TRUE(received[2].resumedTls);
}

TEST(Https, UntrustedCertificateIsRefused) {
  LoopbackServer server(LoopbackServer::Scheme::Https);
  QueryGame game;
  game.Run(u"GET", server.Url("/echo"), u"insecure");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(
      game.errors,
      (std::vector<fetchling_test::ErrorEvent>{{u"Error in SSL handshake", u"Running a query"}}));
  EXPECT_TRUE(game.completed.empty());
  EXPECT_TRUE(server.Received().empty()) << "nothing was sent to a server not trusted";
}

}  // namespace
