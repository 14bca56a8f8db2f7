// HTTPS: a server whose certificate the system trusts is queried; any other is refused. A new
// connection to a host resumes the TLS session of an earlier one, and queries started together wait
// for the session that the first one's handshake brings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "query/origin_client.hpp"
#include "query/query_game.hpp"
#include "query/silent_server.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::Named;
using fetchling_test::QueryGame;

constexpr int kLimit = static_cast<int>(fetchling::query::OriginClient::kConnectionLimit);

// A route whose answers come late enough that queries started at once overlap, each on a
// connection of its own.
std::string RouteSlow(LoopbackServer& server) {
  Reply slow;
  slow.headDelay = std::chrono::milliseconds(20);
  slow.body = "ok";
  server.Route("/slow", fetchling::testing::Always(slow));
  return server.Url("/slow");
}

// Starts `count` GETs of `url` at once and runs frames until that many more have completed.
void RunAtOnce(QueryGame& game, const std::string& url, int count) {
  const std::size_t before = game.completed.size();
  for (int i = 0; i < count; ++i) game.Run(u"GET", url, Named(u"many", std::to_string(before + i)));
  ASSERT_TRUE(game.RunUntil([&] { return game.completed.size() == before + count; }));
}

// Each connection the server saw, with whether its handshake resumed a TLS session.
std::map<std::size_t, bool> Connections(const LoopbackServer& server) {
  std::map<std::size_t, bool> resumed;
  for (const ReceivedRequest& request : server.Received()) {
    resumed[request.connection] = request.resumedTls;
  }
  return resumed;
}

std::size_t FullHandshakes(const std::map<std::size_t, bool>& connections) {
  std::size_t full = 0;
  for (const auto& [connection, resumed] : connections) full += resumed ? 0 : 1;
  return full;
}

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

// Queries started at once open many connections; only the first makes a full handshake, and the
// others wait for its session and resume it.
TEST(Https, ManyQueriesAtOnceResumeTheSessionOfTheFirstConnection) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https);
  const std::string url = RouteSlow(server);
  QueryGame game;
  RunAtOnce(game, url, 2 * kLimit);
  EXPECT_TRUE(game.errors.empty());
  const std::map<std::size_t, bool> connections = Connections(server);
  EXPECT_GT(connections.size(), 1u) << "the queries overlapped";
  EXPECT_EQ(FullHandshakes(connections), 1u);
}

// A server that gives no session tickets: the queries that waited for the first one go once its
// answer begins, the later ones at once, and every query completes.
TEST(Https, ManyQueriesAtOnceCompleteWhenTheServerGivesNoSessionTickets) {
  const fetchling::testing::ScopedCaTrust trust;
  LoopbackServer server(LoopbackServer::Scheme::Https, 0, std::nullopt,
                        LoopbackServer::SessionTickets::None);
  const std::string url = RouteSlow(server);
  QueryGame game;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RunAtOnce(game, url, 2 * kLimit);
  }
  EXPECT_TRUE(game.errors.empty());
  const std::map<std::size_t, bool> connections = Connections(server);
  EXPECT_EQ(FullHandshakes(connections), connections.size()) << "nothing to resume";
}

// Starts a query whose handshake with `server`, which never answers, never ends, then `count`
// more that wait for it; all with the timeout `seconds` (0: the default).
void StartWaitingForTheFirstHandshake(QueryGame& game, fetchling_test::SilentServer& server,
                                      std::size_t count, std::int32_t seconds) {
  const auto run = [&](std::u16string name) {
    if (seconds != 0) game.Object().Action(fetchling_test::kSetTimeout, {seconds});
    game.Run(u"GET", server.Url(), std::move(name));
  };
  run(u"first");
  ASSERT_TRUE(game.RunUntil([&] { return server.Accepted() == 1 && server.BytesFrom(0) > 0; }));
  for (std::size_t i = 0; i < count; ++i) run(Named(u"waiting", std::to_string(i)));
}

// A cancel ends a query waiting for the first one at once, not when the first one's wait ends.
TEST(Https, AQueryWaitingForTheFirstHandshakeEndsAtOnceWhenCancelled) {
  const fetchling::testing::ScopedCaTrust trust;
  constexpr std::size_t kWaiting = 8;
  fetchling_test::SilentServer server;
  QueryGame game;
  StartWaitingForTheFirstHandshake(game, server, kWaiting, 0);
  game.Cancel(u"wait", 1);
  // The first still waits for the server.
  ASSERT_TRUE(game.RunUntil(
      [&] { return game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}) == 1; },
      std::chrono::seconds(10)));
  EXPECT_EQ(game.errors,
            std::vector<ErrorEvent>(kWaiting, ErrorEvent{u"Operation canceled", kRunning}));
  game.Cancel(u"first", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
}

// Nothing waits for ever on a first handshake that never ends: each query times out, those that
// waited on connections of their own.
TEST(Https, QueriesWaitingForAFirstHandshakeThatNeverEndsTimeOut) {
  const fetchling::testing::ScopedCaTrust trust;
  constexpr std::size_t kWaiting = 8;
  fetchling_test::SilentServer server;
  QueryGame game;
  StartWaitingForTheFirstHandshake(game, server, kWaiting, 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(
      game.errors,
      std::vector<ErrorEvent>(
          1 + kWaiting,
          ErrorEvent{u"The query timed out after waiting 1 second for the server.", kRunning}));
  EXPECT_TRUE(game.completed.empty());
}

// Every query to a server not trusted is refused, also those that waited for the first handshake.
// Few: the TLS context of each connection loads the system's certificates anew, which takes long
// under the sanitizers.
TEST(Https, UntrustedCertificateIsRefused) {
  LoopbackServer server(LoopbackServer::Scheme::Https);
  for (const int queries : {1, 4}) {
    SCOPED_TRACE(queries);
    QueryGame game;
    for (int i = 0; i < queries; ++i) {
      game.Run(u"GET", server.Url("/echo"), Named(u"insecure", std::to_string(i)));
    }
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, std::vector<ErrorEvent>(
                               queries, ErrorEvent{u"Error in SSL handshake", u"Running a query"}));
    EXPECT_TRUE(game.completed.empty());
  }
  EXPECT_TRUE(server.Received().empty()) << "nothing was sent to a server not trusted";
}

}  // namespace
