// What a server sends before its final answer: interim answers (100 Continue, 103 Early Hints)
// are skipped, so that each query gets its own answer on a shared connection, and headers are
// bounded, so that no size of them can exhaust the host's memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"
#include "support/under_wine.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::ErrorEvent;
using fetchling_test::QueryGame;

// Each test gives a loopback server a scripted reply, runs its queries until none is left running,
// and then reads the results the way a game does. TextReply builds those replies, with the interim
// answers kept apart from the body so that a test can put them ahead of the final answer. The
// cases cover a text response, a download and a header of growing size; all of them are skipped
// under Wine.
Reply TextReply(std::string body, std::string interim = "") {
  Reply reply;
  reply.body = std::move(body);
  reply.interim = std::move(interim);
  return reply;
}

// Each query's status and text, as the game reads them when it completes.
struct Answer {
  // The map lookups in the checks create an Answer for a name that never completed, and its status
  // of 0 then fails the comparison with 200.
  std::int32_t status = 0;
  std::u16string text;
  bool operator==(const Answer& other) const {
    return status == other.status && text == other.text;
  }
};

TEST(InterimAnswers, AreSkippedAndTheNextQueryGetsItsOwnAnswer) {
  if (fetchling_test::UnderWine()) {
    GTEST_SKIP()
        << "Wine's WinHTTP does not read interim answers (Windows' skips them): after a "
           "100 Continue it fails the request, after a 103 it never reads the final answer";
  }
  const struct {
    const char* what;
    std::string interim;
  } cases[] = {
      {"100 Continue", "HTTP/1.1 100 Continue\r\n\r\n"},
      {"103 Early Hints with headers",
       "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"},
      {"several",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
       "HTTP/1.1 103 Early Hints\r\nLink: </a.js>\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server and game for each case, so that no connection carries over from the case
    // before.
    LoopbackServer server;
    // The first route alone sends interim answers. Were one of them taken for the final answer,
    // the real "first" would still wait on the connection and be read as the answer to the second
    // query.
    server.Route("/first", fetchling::testing::Always(TextReply("first", c.interim)));
    server.Route("/second", fetchling::testing::Always(TextReply("second")));
    QueryGame game;
    std::map<std::u16string, Answer> answers;
    // Read inside the event, while the expressions still speak for the query that has just
    // completed. After both queries they would give the second one's values alone.
    game.Object().OnEvent(fetchling_test::kOnAnyQueryCompleted, {}, [&](fusion_host::Instance&) {
      answers[game.Text(fetchling_test::kQueryName)] = {
          game.Integer(fetchling_test::kResponseStatusCode),
          game.Text(fetchling_test::kResponseContent)};
    });
    // One after the other, so that the second goes on the first one's connection.
    game.Run(u"GET", server.Url("/first"), u"first");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    game.Run(u"GET", server.Url("/second"), u"second");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(answers[u"first"], (Answer{200, u"first"}));
    EXPECT_EQ(answers[u"second"], (Answer{200, u"second"}));
  }
}

TEST(InterimAnswers, ADownloadSavesTheFinalAnswersBody) {
  if (fetchling_test::UnderWine()) {
    GTEST_SKIP()
        << "Wine's WinHTTP does not read interim answers (Windows' skips them): after a "
           "100 Continue it fails the request, after a 103 it never reads the final answer";
  }
  LoopbackServer server;
  server.Route("/file", fetchling::testing::Always(TextReply(
                            "the file", "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n")));
  fetchling_test::TempFolder folder;
  const std::filesystem::path target = folder.Path() / "file.txt";
  QueryGame game;
  game.DownloadTo(target.string());
  game.Run(u"GET", server.Url("/file"), u"file");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  // Exactly one completion: the 103 raises none of its own.
  EXPECT_EQ(game.completed, std::vector<std::u16string>{u"file"});
  // The whole file is compared, so any bytes of the 103 or its Link header that got into it would
  // show.
  EXPECT_EQ(fetchling_test::ReadFile(target), "the file");
}

TEST(ResponseHeaders, UpToOneMebibyteAreReadAndMoreFailTheQuery) {
  if (fetchling_test::UnderWine()) {
    GTEST_SKIP() << "Wine's WinHTTP neither applies the bound set on the request nor keeps a long "
                    "header whole (it cuts one of 900 KiB to its first 1452 bytes)";
  }
  const struct {
    const char* what;
    // Counts the value alone; the name and the other headers come on top. 900 KiB is 921600 bytes,
    // which leaves 126976 below the bound of 1048576 for them, while 1048577 is past it without
    // them.
    std::size_t valueBytes;
    bool taken;
  } cases[] = {
      {"900 KiB", 900 * 1024, true},
      {"just over 1 MiB", 1024 * 1024 + 1, false},
      {"64 MiB", 64u * 1024 * 1024, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    Reply reply = TextReply("body");
    reply.extraHeaders = {{"X-Big", std::string(c.valueBytes, 'h')}};
    server.Route("/big", fetchling::testing::Always(reply));
    QueryGame game;
    game.Run(u"GET", server.Url("/big"), u"big");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    if (c.taken) {
      EXPECT_TRUE(game.errors.empty());
      // The text is counted in UTF-16 units, which equal the bytes here because the value is
      // nothing but the letter h. A value cut short would give a smaller number.
      EXPECT_EQ(game.Text(fetchling_test::kResponseHeader, {std::u16string(u"X-Big")}).size(),
                c.valueBytes);
    } else {
      EXPECT_EQ(game.errors,
                (std::vector<ErrorEvent>{
                    {u"The response headers are larger than 1 MiB.", fetchling_test::kRunning}}));
      EXPECT_TRUE(game.completed.empty());
    }
  }
}

}  // namespace
