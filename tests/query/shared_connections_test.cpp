// The queries of one object to one origin share the HTTP library's keep-alive connections, and no
// more of them than the client's limit are on the wire at once; the rest wait their turn.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "query/origin_client.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::query::OriginClient;
using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::Named;
using fetchling_test::QueryGame;

constexpr int kLimit = static_cast<int>(OriginClient::kConnectionLimit);

// A route that holds every request without an answer, so that its queries keep their places.
std::string RouteHeld(LoopbackServer& server) {
  Reply held;
  held.hold = true;
  server.Route("/held", fetchling::testing::Always(held));
  return server.Url("/held");
}

// Starts a held query for every place on the wire, the i-th named `name(i)`; whether the server
// then had them all within the generous bound.
bool HoldEveryPlace(QueryGame& game, LoopbackServer& server,
                    const std::function<std::u16string(int)>& name) {
  const std::string url = server.Url("/held");
  for (int i = 0; i < kLimit; ++i) game.Run(u"GET", url, name(i));
  return server.WaitForRequests(kLimit, fetchling_test::kGenerous);
}

std::u16string HeldName(int i) {
  return Named(u"held", std::to_string(i));
}

// The library puts a connection back in its pool a moment after the response has ended, so a
// query started in that moment may open another: the figures are bounds, not exact counts.
TEST(SharedConnections, QueriesOneAfterAnotherReuseTheirConnection) {
  LoopbackServer server;
  QueryGame game;
  constexpr std::size_t kQueries = 10;
  for (std::size_t i = 0; i < kQueries; ++i) {
    game.Run(u"GET", server.Url("/echo"), u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
  }
  EXPECT_EQ(game.completed.size(), kQueries);
  EXPECT_LT(server.AcceptedConnections(), kQueries);
}

TEST(SharedConnections, ManyAtOnceWaitTheirTurnAndAllComplete) {
  LoopbackServer server;
  Reply slow;
  slow.headDelay = std::chrono::milliseconds(20);  // so that they overlap
  slow.body = "ok";
  server.Route("/slow", fetchling::testing::Always(slow));
  QueryGame game;
  const int queries = 4 * kLimit;
  for (int i = 0; i < queries; ++i) game.Run(u"GET", server.Url("/slow"));
  ASSERT_TRUE(game.RunUntil([&] { return static_cast<int>(game.completed.size()) == queries; }));
  EXPECT_TRUE(game.errors.empty());
  EXPECT_LT(server.AcceptedConnections(), static_cast<std::size_t>(2 * kLimit));
  EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"ok");
}

// A query still waiting for its turn behind held ones ends at once when cancelled, as one on the
// wire does; destroying the object ends the rest.
TEST(SharedConnections, AQueryWaitingItsTurnIsCancelledAtOnce) {
  LoopbackServer server;
  const std::string held = RouteHeld(server);
  QueryGame game;
  const auto name = [](int i) { return Named(u"h", std::to_string(i)); };
  ASSERT_TRUE(HoldEveryPlace(game, server, name));
  const std::u16string last = name(kLimit);
  game.Run(u"GET", held, last);
  game.Cancel(last, 1);
  ASSERT_TRUE(game.RunUntil([&] {
    return game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}) == kLimit;
  }));
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning}}));
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), last);
  EXPECT_EQ(server.Received().size(), static_cast<std::size_t>(kLimit));
  game.Destroy();
}

// Cancelling queries that wait their turn frees no place on the wire: while every place is held,
// the server sees nothing more, and a cancelled query never reaches it. Once the held ones end,
// the waiting ones left go, and only they.
TEST(SharedConnections, CancellingWaitingQueriesKeepsTheLimit) {
  LoopbackServer server;
  RouteHeld(server);
  std::atomic<bool> heldEnded{false};
  std::atomic<int> whileHeld{0};
  server.Route("/waiting", [&](const fetchling::testing::ReceivedRequest&) {
    if (!heldEnded) ++whileHeld;
    Reply quick;
    quick.body = "ok";
    return quick;
  });
  QueryGame game;
  ASSERT_TRUE(HoldEveryPlace(game, server, HeldName));
  constexpr int kWaiting = 2 * kLimit;
  for (int i = 0; i < kWaiting; ++i) {
    const std::string n = std::to_string(i);
    game.Run(u"GET", server.Url("/waiting?n=" + n), Named(i % 2 == 0 ? u"keep" : u"drop", n));
  }
  game.Cancel(u"drop", 1);
  ASSERT_TRUE(game.RunUntil([&] { return static_cast<int>(game.errors.size()) == kWaiting / 2; }));
  EXPECT_EQ(game.errors,
            std::vector<ErrorEvent>(kWaiting / 2, ErrorEvent{u"Operation canceled", kRunning}));
  heldEnded = true;
  game.Cancel(u"held", 1);
  ASSERT_TRUE(
      game.RunUntil([&] { return static_cast<int>(game.completed.size()) == kWaiting / 2; }));
  EXPECT_EQ(whileHeld, 0) << "sent while every place was held";
  std::set<std::string> sent;
  for (const fetchling::testing::ReceivedRequest& received : server.Received()) {
    if (received.Path() == "/waiting") sent.insert(received.QueryValue("n").value_or("?"));
  }
  std::set<std::string> kept;
  for (int i = 0; i < kWaiting; i += 2) kept.insert(std::to_string(i));
  EXPECT_EQ(sent, kept) << "only the queries not cancelled, each once";
  EXPECT_EQ(server.Received().size(), static_cast<std::size_t>(kLimit + kWaiting / 2));
}

// A query waiting its turn has sent nothing and received nothing, but its body's size is known:
// the progress over a prefix counts it with the rest, as it comes, leaves its line and goes, the
// counts of a prefix read before staying exact, also once more prefixes than are kept were read.
TEST(SharedConnections, WaitingQueriesCountInTheProgressOfTheirPrefix) {
  using fetchling_test::kRunningNumBytesUploaded;
  using fetchling_test::kRunningPercentUploaded;
  using fetchling_test::kRunningTotalQueries;
  using fetchling_test::kRunningUploadingQueries;
  LoopbackServer server;
  const std::string held = RouteHeld(server);
  QueryGame game;
  const auto total = [&](std::u16string prefix) {
    return game.Integer(kRunningTotalQueries, {std::move(prefix)});
  };
  EXPECT_EQ(total(u"Up"), 0) << "read before any query, so that its count is kept";
  ASSERT_TRUE(HoldEveryPlace(game, server, HeldName));
  constexpr int kUploads = 6;
  for (int i = 0; i < kUploads; ++i) {
    game.SetBodyText(std::u16string(100, u'x'), u"text/plain");
    game.Run(u"POST", held, Named(u"up", std::to_string(i)));
  }
  game.Run(u"GET", held, u"upget");
  EXPECT_EQ(total(u"UP"), kUploads + 1);
  EXPECT_EQ(total(u""), kLimit + kUploads + 1);
  EXPECT_EQ(game.Integer(kRunningUploadingQueries, {std::u16string(u"up")}), kUploads)
      << "each body waits to be sent whole; the GET has none";
  EXPECT_EQ(game.Integer(kRunningNumBytesUploaded, {std::u16string(u"up")}), 0);
  EXPECT_FLOAT_EQ(game.Number(kRunningPercentUploaded, {std::u16string(u"up")}), 0.0f);
  // More prefixes read than are kept: the first ones are counted afresh when read again.
  for (int i = 0; i < 40; ++i) total(Named(u"held", std::to_string(i)));
  game.Cancel(u"up1", 1);
  game.Cancel(u"upget", 1);
  ASSERT_TRUE(game.RunUntil([&] { return total(u"") == kLimit + kUploads - 1; }));
  EXPECT_EQ(total(u"up"), kUploads - 1);
  EXPECT_EQ(total(u"held1"), 11) << "held1 and held10 to held19";
  EXPECT_EQ(game.Integer(kRunningUploadingQueries, {std::u16string(u"up")}), kUploads - 1);
  // Once the held ones end, the waiting ones are sent, and their bodies counted as they go.
  game.Cancel(u"held", 1);
  ASSERT_TRUE(game.RunUntil([&] { return total(u"held") == 0; }));
  ASSERT_TRUE(server.WaitForRequests(kLimit + kUploads - 1, fetchling_test::kGenerous));
  ASSERT_TRUE(game.RunUntil([&] {
    return game.Integer(kRunningNumBytesUploaded, {std::u16string(u"up")}) == 100 * (kUploads - 1);
  }));
  EXPECT_EQ(game.Integer(kRunningUploadingQueries, {std::u16string(u"up")}), 0);
  EXPECT_FLOAT_EQ(game.Number(kRunningPercentUploaded, {std::u16string(u"up")}), 100.0f);
  game.Destroy();
}

// Each place that frees up on the wire goes to the query that has waited longest; one cancelled
// while it waited is passed over.
TEST(SharedConnections, WaitingQueriesAreSentInTheOrderTheyStarted) {
  LoopbackServer server;
  RouteHeld(server);
  QueryGame game;
  const auto twoDigits = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i); };
  ASSERT_TRUE(HoldEveryPlace(game, server, [&](int i) { return Named(u"h", twoDigits(i)); }));
  constexpr int kWaiting = 6;
  for (int i = 0; i < kWaiting; ++i) {
    game.Run(u"GET", server.Url("/held?n=" + std::to_string(i)), Named(u"w", std::to_string(i)));
  }
  game.Cancel(u"w2", 1);
  // One place at a time: the server has the next waiting query before another place frees up.
  for (int freed = 0; freed < kWaiting - 1; ++freed) {
    game.Cancel(Named(u"h", twoDigits(freed)), 1);
    ASSERT_TRUE(server.WaitForRequests(kLimit + freed + 1, fetchling_test::kGenerous));
  }
  std::vector<std::string> sent;
  for (const fetchling::testing::ReceivedRequest& received : server.Received()) {
    if (const auto n = received.QueryValue("n")) sent.push_back(*n);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"0", "1", "3", "4", "5"}));
  game.Destroy();
}

}  // namespace
