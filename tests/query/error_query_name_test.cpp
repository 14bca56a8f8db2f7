// The name of the query an error belongs to: the name given to "Run query" for the errors of
// running it and of its response, empty for an error that belongs to no query.
#include <gtest/gtest.h>

#include <algorithm>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using fetchling_test::QueryGame;

TEST(ErrorQueryName, NamesTheQueryOfEachError) {
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  Reply broken;
  broken.body = std::string(1000, 'x');
  broken.announcedLength = 2000;
  server.Route("/broken", fetchling::testing::Always(broken));

  QueryGame game;
  std::vector<std::u16string> names;
  game.Object().OnEvent(fetchling_test::kOnErrorOccurred, {}, [&](fusion_host::Instance&) {
    names.push_back(game.Text(fetchling_test::kErrorQueryName));
  });
  EXPECT_EQ(game.Text(fetchling_test::kErrorQueryName), u"") << "before any error";

  game.SetBodyText(u"a", u"");
  game.SetBodyText(u"b", u"");  // refused: a preparing action belongs to no query yet
  game.Run(u"FETCH", server.Url("/hold"), u"bad method");
  game.Run(u"GET", server.Url("/broken"), u"Broken");
  game.Run(u"GET", server.Url("/hold"), u"held");
  ASSERT_TRUE(server.WaitForRequests(2, fetchling_test::kGenerous));
  game.Cancel(u"held", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());

  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], u"");
  EXPECT_EQ(names[1], u"bad method");
  // The two failures of running queries arrive in whichever order they ended.
  std::sort(names.begin() + 2, names.end());
  EXPECT_EQ(names[2], u"Broken");
  EXPECT_EQ(names[3], u"held");
}

}  // namespace
