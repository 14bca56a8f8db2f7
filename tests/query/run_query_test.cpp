// "Run query": its refusals in their order, names of running queries, and what a refusal costs.
#include <gtest/gtest.h>

#include <algorithm>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

using fetchling_test::kRunning;
// The message goes on after the method: "The method you specified (GETS" and this tail make the
// whole text. With an empty method the brackets close at once.
constexpr char16_t kBadMethod[] =
    u") is not valid. It must be GET, POST, PUT, DELETE, HEAD, OPTIONS, TRACE, CONNECT, MERGE, "
    u"or PATCH.";
// Compared letter by letter with what the game receives, so the spelling has to stay as it is. A
// refused text body ends in the same message.
constexpr char16_t kBadScheme[] =
    u"An error ocurred; chances are the URL is incorrect. Make sure it starts with http:// or "
    u"https://.";

// Never answers, so a query on this route runs until it is cancelled.
Reply Held(const ReceivedRequest&) {
  Reply reply;
  reply.hold = true;
  return reply;
}

TEST(RunQuery, RefusalsInTheirOrder) {
  // The checks have an order: "PUSH" comes with an unusable address, yet only the method is
  // reported. A bad address names the query in its message, a missing or foreign scheme does not.
  const struct {
    const char* what;
    std::u16string method;
    std::string url;  // "@" stands for the server's echo route
    std::u16string name;
    std::u16string message;
  } cases[] = {
      {"a method with one letter too many", u"GETS", "@", u"q",
       std::u16string(u"The method you specified (GETS") + kBadMethod},
      {"an empty method", u"", "@", u"q",
       std::u16string(u"The method you specified (") + kBadMethod},
      {"the method before the address", u"PUSH", "not an address", u"q",
       std::u16string(u"The method you specified (PUSH") + kBadMethod},
      {"an address with a space names the query", u"GET", "http://127.0.0.1/a b", u"q1",
       u"The URL to query q1 is not valid."},
      {"an empty name leaves two spaces", u"GET", "http://127.0.0.1/a b", u"",
       u"The URL to query  is not valid."},
      {"another scheme", u"GET", "ftp://127.0.0.1/file", u"q", kBadScheme},
      {"no host", u"GET", "example.com/page", u"q", kBadScheme},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    QueryGame game;
    // An item prepared beforehand, to see below whether the refusal uses it up.
    game.AddItem(u"prepared", u"1");
    game.Run(c.method, c.url == "@" ? server.Url("/echo") : c.url, c.name);
    EXPECT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.message, kRunning}}));
    // A refusal comes before anything is sent, even where the address is that of a running server.
    EXPECT_TRUE(server.Received().empty());
    EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"(none)") << "no query completed";

    // The refused query took what was prepared with it.
    game.Run(u"POST", server.Url("/echo"), u"next");
    EXPECT_TRUE(game.RunUntilNoQueryRuns());
    ASSERT_EQ(server.Received().size(), 1u);
    // Had the item survived the refusal, this POST would carry it as a body with a content type.
    EXPECT_EQ(server.Received()[0].body, "");
    EXPECT_EQ(server.Received()[0].headers.count("content-type"), 0u);
  }
}

TEST(RunQuery, MethodIsCheckedWithoutCaseAndSentInCapitals) {
  LoopbackServer server;
  QueryGame game;
  game.Run(u"get", server.Url("/echo?x=1"), u"lower");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].method, "GET");
  EXPECT_EQ(server.Received()[0].target, "/echo?x=1") << "the whole address, nothing added";
  // The game reads the method as it wrote it; only the request has the capitals.
  EXPECT_EQ(game.Text(fetchling_test::kRequestQueryMethod), u"get");
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"lower"}));
}

TEST(RunQuery, NameIsTakenUntilItsCompletionHasBeenHandedOver) {
  LoopbackServer server;
  server.Route("/hold", Held);
  QueryGame game;
  game.Run(u"GET", server.Url("/hold"), u"Score");
  // Waits until the request has arrived, so the first query is running before its name is tried
  // again.
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  // Names are compared without case, so "SCORE" collides with "Score". "Score2" only begins alike
  // and may run.
  game.Run(u"GET", server.Url("/echo"), u"SCORE");
  game.Run(u"GET", server.Url("/echo"), u"Score2");
  // Waits for one completion, not for the end of all queries, because the held one would never end
  // by itself.
  EXPECT_TRUE(game.RunUntil([&] { return game.completed.size() == 1; }));
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{{u"A query with name SCORE already exists.", kRunning}}));
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"Score2"})) << "only a prefix in common";

  // Until its end has been handed over, the name stays taken, whenever that end comes.
  game.Cancel(u"score", 0);
  // No turn of the game lies between the cancel and this line, so the cancelled query still owns
  // its name.
  game.Run(u"GET", server.Url("/echo"), u"score");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  // Leaves out the first error, the refusal of "SCORE" checked above.
  const std::vector<ErrorEvent> later(game.errors.begin() + 1, game.errors.end());
  // The refusal and the cancel may be reported in either order, so each is counted instead of
  // comparing the list. The size check below rules out a third error.
  EXPECT_EQ(std::count(later.begin(), later.end(),
                       ErrorEvent{u"A query with name score already exists.", kRunning}),
            1);
  EXPECT_EQ(std::count(later.begin(), later.end(), ErrorEvent{u"Operation canceled", kRunning}), 1);
  EXPECT_EQ(later.size(), 2u);

  // The same name is accepted now that the cancelled query's end has been handed over.
  game.Run(u"GET", server.Url("/echo"), u"score");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"Score2", u"score"}));
}

TEST(RunQuery, UnnamedQueriesRunSideBySide) {
  LoopbackServer server;
  server.Route("/hold", Held);
  QueryGame game;
  // Without a name the query has the empty one. Two of them must not be refused as duplicates,
  // unlike queries that share a real name.
  game.Run(u"GET", server.Url("/hold"));
  game.Run(u"GET", server.Url("/hold"));
  // Both requests have reached the server before the count is read, so two queries really run at
  // once.
  ASSERT_TRUE(server.WaitForRequests(2, fetchling_test::kGenerous));
  EXPECT_EQ(game.Integer(fetchling_test::kRunningTotalQueries, {std::u16string()}), 2);
  EXPECT_TRUE(game.errors.empty());
  // The empty name addresses all unnamed queries: one cancel ends both, and each reports its own
  // error.
  game.Cancel(u"", 0);
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"Operation canceled", kRunning},
                                                  {u"Operation canceled", kRunning}}));
  EXPECT_TRUE(game.completed.empty()) << "a cancelled query raises nothing";
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"") << "the last one is an unnamed query";
}

TEST(RunQuery, TextBodyNamingItsOwnCharsetIsRefused) {
  LoopbackServer server;
  QueryGame game;
  // The text's content type may not bring a charset of its own. The address is a good one here, so
  // the refusal can only come from the body.
  game.SetBodyText(u"x", u"text/plain; charset=latin1");
  game.Run(u"POST", server.Url("/echo"), u"q");
  EXPECT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{kBadScheme, kRunning}}));
  EXPECT_TRUE(server.Received().empty());
}

}  // namespace
