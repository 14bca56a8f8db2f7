// The next query's transfer settings: its timeout, its redirect limit and compressed responses.
// Without them a query behaves as it always did.
#include <cpprest/http_msg.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "query/compressed_text.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling_test::Compressed;
using fetchling_test::ReadFile;

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::kRunning;
using fetchling_test::QueryGame;

// Covers the two places where a server can fall silent: before any of the response, and in the
// middle of its body. Both have to end in the same error text.
TEST(Timeout, AHeldQueryTimesOutWithAText) {
  LoopbackServer server;
  Reply held;
  held.hold = true;
  server.Route("/hold", fetchling::testing::Always(held));
  Reply stalled;
  stalled.body = std::string(1000, 'x');
  stalled.stallAfter = 100;
  server.Route("/stall", fetchling::testing::Always(stalled));
  // The two lengths also check the wording: "1 second" in the singular, "2 seconds" in the plural.
  const struct {
    const char* path;
    std::int32_t seconds;
    std::u16string text;
  } cases[] = {
      {"/hold", 1, u"The query timed out after waiting 1 second for the server."},
      {"/stall", 2, u"The query timed out after waiting 2 seconds for the server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QueryGame game;
    // The timeout is set before Run because it applies to the next query started, not to one
    // already running.
    game.Object().Action(fetchling_test::kSetTimeout, {c.seconds});
    game.Run(u"GET", server.Url(c.path), u"slow");
    // Waits for the error first and for the end of the query after it, so a query that ended
    // without an error fails here and not in a later comparison.
    ASSERT_TRUE(game.RunUntil([&game] { return !game.errors.empty(); }));
    EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{c.text, kRunning}}));
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.completed.empty());
    EXPECT_EQ(game.Text(fetchling_test::kErrorQueryName), u"slow");
  }
}

TEST(Timeout, MeasuresSilenceSoASlowSteadyBodyCompletes) {
  LoopbackServer server;
  Reply slow;
  slow.contentType = "application/octet-stream";
  // 40 KB/s: each block the library reads (64 KiB for text, 256 KiB for a file) takes longer
  // than the timeout, but no gap between pieces comes near it.
  slow.generated = Reply::Generated{100 * 1024, 4};
  // 100 KiB in pieces of 2 KiB is 50 pieces, and at 50 ms each the body takes about 2.5 s. That is
  // well over the timeout of 1 s, so a timeout measured over the whole transfer would end the
  // query, while one measured over silence starts again with each piece.
  slow.trickleChunk = 2 * 1024;
  slow.trickleDelay = std::chrono::milliseconds(50);
  server.Route("/slow", fetchling::testing::Always(slow));
  fetchling_test::TempFolder folder;
  // Text and file take different reading paths with different block sizes, so the same slow body
  // goes through both.
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "to a file" : "as text");
    QueryGame game;
    game.Object().Action(fetchling_test::kSetTimeout, {std::int32_t{1}});
    const std::filesystem::path target = folder.Path() / "slow.bin";
    if (toFile) game.DownloadTo(target.string());
    game.Run(u"GET", server.Url("/slow"), u"slow");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.completed, std::vector<std::u16string>{u"slow"});
    if (toFile) {
      // The full size shows that the steady transfer was carried to its end and that the file was
      // not closed on a part of it.
      EXPECT_EQ(std::filesystem::file_size(target), 100u * 1024);
    } else {
      EXPECT_EQ(game.Integer(fetchling_test::kResponseBodyByteCount), 100 * 1024);
    }
  }
}

TEST(Timeout, RefusedBelowOneSecond) {
  // 0 is the nearest value refused, and -5 shows that a negative one is refused too and quoted as
  // given.
  for (const std::int32_t seconds : {0, -5}) {
    QueryGame game;
    game.Object().Action(fetchling_test::kSetTimeout, {seconds});
    // No query is started: the error comes from the action itself, which is why its second text
    // names the setting and not a running query.
    fetchling_test::RunUntilIdle(game.Object());
    EXPECT_EQ(game.errors,
              (std::vector<ErrorEvent>{{u"The timeout must be at least 1 second, not " +
                                            fetchling_test::Wide(std::to_string(seconds)) + u".",
                                        u"Setting the query timeout"}}));
  }
}

// /hop/N redirects to /hop/N-1, and /hop/0 answers "arrived".
void RouteHops(LoopbackServer& server, int hops) {
  // Registers `hops` + 1 routes, /hop/0 included, so a chain from /hop/N needs N redirects to
  // arrive. The handler captures n by value because it is called long after the loop has moved on.
  for (int n = 0; n <= hops; ++n) {
    server.Route("/hop/" + std::to_string(n), [n](const ReceivedRequest&) {
      Reply reply;
      if (n == 0) {
        reply.body = "arrived";
        return reply;
      }
      reply.status = 302;
      // Each redirect has a body of its own, so a test can tell from the text at which hop the
      // client stopped.
      reply.body = "moved " + std::to_string(n);
      reply.extraHeaders = {{"Location", "/hop/" + std::to_string(n - 1)}};
      return reply;
    });
  }
}

// With 3 hops and a limit of 2, the client goes from /hop/3 to /hop/2 to /hop/1 and has then used
// both redirects, so the 302 of /hop/1 and its "moved 1" are the response. A limit of 3 allows the
// last step to /hop/0 and gives "arrived". Reaching the limit is not an error.
TEST(Redirects, FollowedUpToTheLimit) {
  const struct {
    const char* what;
    // Optional, because a limit that was never set and a limit of 0 behave differently: the first
    // follows redirects, the second returns the redirect itself.
    std::optional<std::int32_t> limit;
    int hops;
    int status;
    std::u16string body;
    bool post = false;
  } cases[] = {
      {"not set: the library's own following", std::nullopt, 3, 200, u"arrived"},
      {"0: the redirect itself", 0, 1, 302, u"moved 1"},
      {"as many as there are", 3, 3, 200, u"arrived"},
      {"fewer than there are: the last redirect", 2, 3, 302, u"moved 1"},
      {"a POST with a body, sent on", std::nullopt, 2, 200, u"arrived", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    RouteHops(server, c.hops);
    QueryGame game;
    // Left out altogether for the rows without a limit, so that they test the behaviour of a query
    // on which the action was never called.
    if (c.limit) game.Object().Action(fetchling_test::kSetMaxRedirects, {*c.limit});
    if (c.post) game.SetBodyText(u"score=1", u"text/plain");
    game.Run(c.post ? u"POST" : u"GET", server.Url("/hop/" + std::to_string(c.hops)), u"hops");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(game.Integer(fetchling_test::kResponseStatusCode), c.status);
    EXPECT_EQ(game.Text(fetchling_test::kResponseContent), c.body);
  }
}

TEST(Redirects, ADownloadHoldsOnlyTheFinalBody) {
  fetchling_test::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "level.bin";
  LoopbackServer server;
  // Two redirects come before the file, with the bodies "moved 2" and "moved 1". Either would show
  // in the target if the body of a redirect were written to it.
  RouteHops(server, 2);
  QueryGame game;
  game.DownloadTo(path.string());
  game.Run(u"GET", server.Url("/hop/2"), u"level");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(ReadFile(path), "arrived");
}

TEST(Redirects, ANegativeLimitIsRefused) {
  QueryGame game;
  // -1 is the nearest value refused, since 0 is a valid limit. As with the timeout, the action
  // reports this itself, without a query.
  game.Object().Action(fetchling_test::kSetMaxRedirects, {std::int32_t{-1}});
  fetchling_test::RunUntilIdle(game.Object());
  EXPECT_EQ(game.errors, (std::vector<ErrorEvent>{{u"The redirect limit must be 0 or more, not -1.",
                                                   u"Setting the redirect limit"}}));
}

TEST(Compression, AskedForItIsDecodedForTextAndFile) {
  // Built-in compression is an optional part of the HTTP library. Without it nothing below could
  // pass, so the test stops here with that as the plain reason.
  ASSERT_TRUE(web::http::compression::builtin::supported());
  // 2000 lines of 8 characters make 16000 bytes. The repetition makes the compressed form much
  // smaller, so a size taken from the wire could not be mistaken for the size of the decoded text.
  const std::string text = [] {
    std::string repeated;
    for (int i = 0; i < 2000; ++i) repeated += "score " + std::to_string(i % 7) + "\n";
    return repeated;
  }();
  for (const char* algorithm : {"gzip", "deflate"}) {
    SCOPED_TRACE(algorithm);
    LoopbackServer server;
    // Compressed only when asked, as servers do.
    server.Route("/scores", [&](const ReceivedRequest& request) {
      Reply reply;
      const auto asked = request.headers.find("accept-encoding");
      // The client offers both algorithms in one header. Looking for just the one of this round
      // makes the server answer with gzip in the first and deflate in the second, so both decoders
      // are used.
      if (asked != request.headers.end() && asked->second.find(algorithm) != std::string::npos) {
        reply.body = Compressed(algorithm, text);
        reply.extraHeaders = {{"Content-Encoding", algorithm}};
      } else {
        reply.body = text;
      }
      return reply;
    });
    fetchling_test::TempFolder folder;
    const std::filesystem::path path = folder.Path() / "scores.txt";
    QueryGame game;
    game.Run(u"GET", server.Url("/scores"), u"plain");
    game.Object().Action(fetchling_test::kAcceptCompressed, {});
    game.Run(u"GET", server.Url("/scores"), u"text");
    // Asked for again because the setting covers one query only. The first query, started before
    // any such action, must go out without the header.
    game.Object().Action(fetchling_test::kAcceptCompressed, {});
    game.DownloadTo(path.string());
    game.Run(u"GET", server.Url("/scores"), u"file");
    std::map<std::u16string, std::u16string> texts;
    std::int32_t fileSize = 0;
    // Added after the queries are started but before the frames that run them. The three may end
    // in any order, and the expressions read the query of the current event, so each result is
    // stored under the name of its query.
    game.Object().OnEvent(fetchling_test::kOnAnyQueryCompleted, {}, [&](fusion_host::Instance&) {
      const std::u16string name = game.Text(fetchling_test::kQueryName);
      if (name != u"file") texts[name] = game.Text(fetchling_test::kResponseContent);
      if (name == u"file") fileSize = game.Integer(fetchling_test::kResponseSizeInBytes);
    });
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(texts[u"plain"], fetchling_test::Wide(text));
    EXPECT_EQ(texts[u"text"], fetchling_test::Wide(text));
    // Compared inside EXPECT_TRUE, so a failure does not print both texts of 16000 characters.
    EXPECT_TRUE(ReadFile(path) == text);
    EXPECT_EQ(fileSize, static_cast<std::int32_t>(text.size())) << "the size of what was saved";

    ASSERT_EQ(server.Received().size(), 3u);
    int asked = 0;
    for (const ReceivedRequest& request : server.Received()) {
      const auto found = request.headers.find("accept-encoding");
      // The plain query has no such header and is skipped. The count after the loop makes sure
      // that exactly the other two had it.
      if (found == request.headers.end()) continue;
      ++asked;
      EXPECT_NE(found->second.find("gzip"), std::string::npos);
      EXPECT_NE(found->second.find("deflate"), std::string::npos);
      EXPECT_EQ(found->second.find("br"), std::string::npos) << "gzip and deflate only";
    }
    EXPECT_EQ(asked, 2) << "a query that did not ask sends no Accept-Encoding";
  }
}

}  // namespace
