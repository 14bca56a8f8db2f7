// What a request carries on the wire: never the address's fragment, whoever gave the address, and
// the game's credentials (its own headers or its default ones) only to the origin it gave them
// for.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"
#include "support/under_wine.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::QueryGame;

// /moved redirects to `location`; /end answers "arrived".
void RouteMove(LoopbackServer& server, const std::string& location) {
  // Cases that start at /end pass an empty location, since they never ask for /moved.
  Reply moved;
  moved.status = 302;
  moved.extraHeaders = {{"Location", location}};
  server.Route("/moved", fetchling::testing::Always(moved));
  Reply end;
  end.body = "arrived";
  server.Route("/end", fetchling::testing::Always(end));
}

// The server's own record of request targets is compared with the expected list, so a fragment
// sent on any hop, first or redirected, shows up as a mismatch.
TEST(RequestWire, NoFragmentIsSent) {
  if (fetchling_test::UnderI386Emulator()) {
    GTEST_SKIP() << "under the user-mode i386 emulator this test's own tables come apart (a vector "
                    "built from an initializer list throws std::bad_array_new_length, or its "
                    "unwinding frees a bad pointer); it passes where Wine runs natively";
  }
  // The targets list each request in order. For "/moved#a" with the Location "/end#b", the server
  // must see "/moved" and then "/end"; a query string such as "?x=1" has to survive while the
  // fragment goes.
  const struct {
    const char* what;
    const char* path;
    const char* location;
    bool download;
    std::vector<std::string> targets;
  } cases[] = {
      {"the game's address", "/end?level=2#top", "", false, {"/end?level=2"}},
      {"a download's address", "/end#top", "", true, {"/end"}},
      {"a Location", "/moved", "/end?x=1#part", false, {"/moved", "/end?x=1"}},
      {"a download's Location", "/moved#a", "/end#b", true, {"/moved", "/end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetchling_test::TempFolder folder;
    LoopbackServer server;
    RouteMove(server, c.location);
    QueryGame game;
    if (c.download) game.DownloadTo((folder.Path() / "got.txt").string());
    game.Run(u"GET", server.Url(c.path), u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    // A followed redirect is part of the same query, so two requests still give one completion.
    EXPECT_EQ(game.completed.size(), 1u);
    std::vector<std::string> targets;
    for (const ReceivedRequest& received : server.Received()) targets.push_back(received.target);
    EXPECT_EQ(targets, c.targets);
    // A download's body goes to its file, so only the other cases can check the text.
    if (!c.download) {
      EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"arrived");
    }
  }
}

// Each redirect case runs with each way of giving the headers, 20 rounds in all, and looks at what
// the final request to /end carried.
TEST(RequestWire, CredentialsStayWithTheirOrigin) {
  if (fetchling_test::UnderI386Emulator()) {
    GTEST_SKIP() << "under the user-mode i386 emulator this test's own tables come apart (a vector "
                    "built from an initializer list throws std::bad_array_new_length, or its "
                    "unwinding frees a bad pointer); it passes where Wine runs natively";
  }
  LoopbackServer origin;
  LoopbackServer other;
  const std::string port = std::to_string(origin.Port());
  // /away leaves the origin and comes back to it.
  Reply away;
  away.status = 302;
  // Names the same port under localhost, which the cases below count as another host.
  away.extraHeaders = {{"Location", "http://localhost:" + port + "/moved"}};
  origin.Route("/away", fetchling::testing::Always(away));
  // The field sent says whether the credentials are expected at /end. In the last case the path is
  // /away, then localhost's /moved, then the origin's /end: the final address matches the origin
  // again, yet the credentials must stay dropped.
  const struct {
    const char* what;
    std::string path;
    std::string location;
    bool sent;
  } cases[] = {
      {"the same origin", "/moved", "/end", true},
      {"the same origin, named in full", "/moved", origin.Url("/end"), true},
      {"another host", "/moved", "http://localhost:" + port + "/end", false},
      {"another port", "/moved", other.Url("/end"), false},
      {"back to the origin after leaving it", "/away", origin.Url("/end"), false},
  };
  // The game's headers for this query, or its default headers for every query.
  const struct {
    // Both actions take a name and a value, so the loop below can call either through givenBy.
    bool download;
    int givenBy;
    const char* how;
  } kWays[] = {{false, fetchling_test::kAddRequestHeader, ", text"},
               {true, fetchling_test::kAddRequestHeader, ", a download"},
               {false, fetchling_test::kSetDefaultHeader, ", text, default headers"},
               {true, fetchling_test::kSetDefaultHeader, ", a download, default headers"}};
  for (const auto& c : cases) {
    for (const auto& way : kWays) {
      const bool download = way.download;
      SCOPED_TRACE(std::string(c.what) + way.how);
      fetchling_test::TempFolder folder;
      // This also routes /end with a fixed reply, so it has to come before the recording handler
      // is routed there; the other way round, nothing would be recorded.
      RouteMove(origin, c.location);
      std::mutex mutex;
      std::optional<ReceivedRequest> arrived;
      // The handler refers to this round's locals, so every round routes /end again on both
      // servers before its query runs. The mutex guards the record between the handler and the
      // checks.
      const auto end = [&mutex, &arrived](const ReceivedRequest& received) {
        const std::lock_guard<std::mutex> guard(mutex);
        arrived = received;
        Reply reply;
        reply.body = "arrived";
        return reply;
      };
      origin.Route("/end", end);
      other.Route("/end", end);
      // A new game for each round keeps default headers set in one round from reaching the next.
      QueryGame game;
      // The first three are credentials; X-Game is an ordinary header that shows the others were
      // dropped selectively, not along with all the game's headers.
      for (const auto& [name, value] : {std::pair{u"Authorization", u"Bearer secret"},
                                        {u"Cookie", u"session=secret"},
                                        {u"Proxy-Authorization", u"Basic c2VjcmV0"},
                                        {u"X-Game", u"kept"}}) {
        game.Object().Action(way.givenBy, {std::u16string(name), std::u16string(value)});
      }
      if (download) game.DownloadTo((folder.Path() / "got.txt").string());
      game.Run(u"GET", origin.Url(c.path), u"q");
      ASSERT_TRUE(game.RunUntilNoQueryRuns());
      EXPECT_TRUE(game.errors.empty());
      ASSERT_EQ(game.completed.size(), 1u);
      const std::lock_guard<std::mutex> guard(mutex);
      ASSERT_TRUE(arrived.has_value());
      // The received headers are looked up by lower-case name, although the game gave them in
      // mixed case.
      for (const char* secret : {"authorization", "cookie", "proxy-authorization"}) {
        EXPECT_EQ(arrived->headers.count(secret), c.sent ? 1u : 0u) << secret;
      }
      // Expected in every case, including those that leave the origin.
      EXPECT_EQ(arrived->headers.at("x-game"), "kept");
    }
  }
}

}  // namespace
