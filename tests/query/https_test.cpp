// HTTPS: a server whose certificate the system trusts is queried; any other is refused.
#include <gtest/gtest.h>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling_test::QueryGame;

// Each test sends one query to a loopback HTTPS server and compares the game's completions and
// errors with the requests the server recorded. The setups differ in the ScopedCaTrust object,
// which the first test holds and the second leaves out.
TEST(Https, TrustedCertificateCompletes) {
  // Declared ahead of the server and the game, so it is destroyed after both and lasts for the
  // whole query.
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https);
  QueryGame game;
  game.SetBodyText(u"secret", u"text/plain");
  game.Run(u"POST", server.Url("/echo"), u"secure");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"secure"}));
  // An ASSERT, as the next check indexes the first request.
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].body, "secret");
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
