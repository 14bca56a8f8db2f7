// The HTTP status of the last response, and the property that makes error statuses errors: off,
// every status completes as before; on, 400 to 599 raise "On error occurred" and a download with
// such a status leaves its target as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling_test::ReadFile;

using fetchling::testing::LoopbackServer;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kErrorStatusesAreErrors;
using fetchling_test::kRunning;
using fetchling_test::QueryGame;

// Builds the plain reply both route tests serve: a status and a body, with the other fields of
// Reply left at their defaults. The body is taken by value and moved in, so a literal or a
// temporary is not copied a second time.
Reply Answer(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

TEST(Status, CodeAndTextOfTheLastResponse) {
  // An object that has run no query answers 0 and an empty text, and reading either raises no
  // error, so a game may ask at any time.
  QueryGame fresh;
  EXPECT_EQ(fresh.Integer(fetchling_test::kResponseStatusCode), 0) << "no query yet";
  EXPECT_EQ(fresh.Text(fetchling_test::kResponseStatusText), u"");
  EXPECT_TRUE(fresh.errors.empty()) << "neither reports anything";

  // The rows with the property set sit on both sides of each end of the error range: 399 and 600
  // complete, 400 and 599 are errors. An empty `error` is what sends a row to the branch for
  // completed queries further down.
  const struct {
    int status;
    bool property;
    std::u16string text;
    std::u16string error;  // empty: completes OK
  } cases[] = {
      {200, false, u"OK", u""},
      {404, false, u"Not Found", u""},
      {503, false, u"Service Unavailable", u""},
      {200, true, u"OK", u""},
      {302, true, u"Found", u""},
      {399, true, u"Unknown", u""},
      {400, true, u"Bad Request", u"The server answered 400 Bad Request."},
      {404, true, u"Not Found", u"The server answered 404 Not Found."},
      {599, true, u"Network Connect Timeout Error",
       u"The server answered 599 Network Connect Timeout Error."},
      {600, true, u"Unknown", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.property ? " with the property" : ""));
    LoopbackServer server;
    server.Route("/status", fetchling::testing::Always(Answer(c.status, "what the server said")));
    // The property can only be given at construction here, so the two constructions sit behind one
    // pointer type and the rest of the loop is the same for both.
    const auto made =
        c.property
            ? std::make_unique<QueryGame>(std::initializer_list<unsigned>{kErrorStatusesAreErrors})
            : std::make_unique<QueryGame>();
    QueryGame& game = *made;
    // What the game's "On error occurred" reads: the query the error belongs to.
    std::vector<std::u16string> atError;
    // Registered before the query starts, so that it is in place when the error is raised. It
    // reads the expressions inside the event: for the 404 row with the property it stores "404
    // what the server said".
    game.Object().OnEvent(fetchling_test::kOnErrorOccurred, {}, [&](fusion_host::Instance&) {
      atError.push_back(
          fetchling_test::Wide(std::to_string(game.Integer(fetchling_test::kResponseStatusCode))) +
          u" " + game.Text(fetchling_test::kResponseContent));
    });
    game.Run(u"GET", server.Url("/status"), u"q");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    // Read after the query has ended: the status, its text and the body of the last response
    // remain available then, for completed and failed queries alike.
    EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), c.status);
    EXPECT_EQ(game.Text(fetchling_test::kResponseStatusText), c.text);
    // The body stays readable, also when the status was an error.
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent), u"what the server said");
    // A query ends in exactly one of two ways. Either both completion events name it and no error
    // is raised, or one error is raised and neither completion event fires.
    if (c.error.empty()) {
      EXPECT_TRUE(game.errors.empty());
      EXPECT_EQ(game.completed, (std::vector<std::u16string>{u"q"}));
      EXPECT_EQ(game.completedWithPrefix, (std::vector<std::u16string>{u"q"}));
    } else {
      EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.error, kRunning}}));
      EXPECT_TRUE(game.completed.empty());
      EXPECT_TRUE(game.completedWithPrefix.empty());
      // Comparing the whole vector also proves that the event fired once: a second error for the
      // same query would add a second entry.
      EXPECT_EQ(atError,
                (std::vector<std::u16string>{fetchling_test::Wide(std::to_string(c.status)) +
                                             u" what the server said"}));
    }
  }
}

TEST(Status, NoResponseIsStatusZero) {
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  QueryGame game;
  game.Run(u"GET", server.Url("/hold"), u"held");
  // The request must have reached the server before the cancel, so that what is cancelled is a
  // query on the wire that has no answer yet, not one that was never sent.
  ASSERT_TRUE(server.WaitForRequests(1, fetchling_test::kGenerous));
  game.Cancel(u"held", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  // The name proves that the expressions now read the cancelled query, so the 0 and the empty text
  // below belong to it and are not those of an object that has run nothing.
  EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"held");
  EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), 0);
  EXPECT_EQ(game.Text(fetchling_test::kResponseStatusText), u"");
}

TEST(Status, ErrorStatusLeavesTheDownloadTargetAsItWas) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "patch.bin";
  // The stream is a temporary, closed at the end of this statement, so the old content is on disk
  // before the download starts.
  std::ofstream(path, std::ios::binary) << "the patch we had";
  LoopbackServer server;
  server.Route("/patch", fetchling::testing::Always(Answer(404, "<html>no such patch</html>")));
  QueryGame game({kErrorStatusesAreErrors});
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/patch"), u"patch");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(game.errors,
            (std::vector<ErrorEvent>{{u"The server answered 404 Not Found.", kRunning}}));
  EXPECT_TRUE(game.completed.empty());
  EXPECT_EQ(ReadFile(path), "the patch we had");
  // The target alone makes one entry. A temporary or partial file left in the folder would make it
  // two, even with the target itself unchanged.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing of the error page is left beside the target";
}

}  // namespace
