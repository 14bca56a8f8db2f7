// What a response may cost. Responses kept in memory as text stop at a limit, before they can
// exhaust the host's memory: past it the query fails with one error naming the limit. Headers
// that never end are ended by the timeout. Both are lowered for the tests.
#include <gtest/gtest.h>

#include "fusion_host/system.hpp"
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

constexpr std::uint64_t kLimit = 64 * 1024;
const ErrorEvent kTooLarge{
    u"The response is larger than 65536 bytes, the most that is kept as text. Set a download-to "
    u"file path to receive it.",
    fetchling_test::kRunning};

Reply TextOf(std::uint64_t size, Reply::Framing framing) {
  Reply reply;
  reply.contentType = "text/plain; charset=utf-8";
  reply.generated = Reply::Generated{size, 5};
  reply.framing = framing;
  return reply;
}

TEST(ResponseLimits, ResponsesPastTheLimitFailWithOneErrorNamingIt) {
  const fusion_host::ScopedTestSetting limit("textResponseLimit", kLimit);
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {
      {"announced too long", TextOf(kLimit + 1, Reply::Framing::ContentLength)},
      {"growing past it without a length", TextOf(4 * kLimit, Reply::Framing::Chunked)},
      {"without end", TextOf(~std::uint64_t{0} / 2, Reply::Framing::CloseDelimited)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server;
    const Reply reply = c.reply;
    server.Route("/text", [reply](const ReceivedRequest&) { return reply; });
    QueryGame game;
    game.Run(u"GET", server.Url("/text"), u"big");
    ASSERT_TRUE(game.RunUntilNoQueryRuns());
    EXPECT_EQ(game.errors, std::vector<ErrorEvent>{kTooLarge});
    EXPECT_TRUE(game.completed.empty());
    EXPECT_EQ(game.Text(fetchling_test::kQueryName), u"big");
    // Wine's WinHTTP keeps the connection of a request stopped this way open past any bound the
    // test could wait (seen 30 s and more, whatever the library's timeout); the game's outcome
    // above is the same there.
    if (!fetchling_test::UnderWine()) {
      EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous))
          << "the transfer was stopped";
    }
  }
}

TEST(ResponseLimits, ResponsesUpToTheLimitAndDownloadsPastItComplete) {
  const fusion_host::ScopedTestSetting limit("textResponseLimit", kLimit);
  fetchling_test::TempFolder folder;
  LoopbackServer server;
  server.Route("/text", [](const ReceivedRequest& request) {
    return TextOf(request.target == "/text?n=exact" ? kLimit : 4 * kLimit, Reply::Framing::Chunked);
  });
  QueryGame game;
  game.Run(u"GET", server.Url("/text?n=exact"), u"exact");
  game.DownloadTo((folder.Path() / "big.txt").string());
  game.Run(u"GET", server.Url("/text?n=more"), u"file");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_TRUE(game.errors.empty());
  EXPECT_EQ(game.completed.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() / "big.txt"), 4 * kLimit);
}

TEST(ResponseLimits, HeadersThatNeverEndFailTheQueryAtTheTimeout) {
  if (fetchling_test::UnderWine())
    GTEST_SKIP() << "Wine restarts WinHTTP's wait for the response headers with every byte that "
                    "arrives, where Windows bounds the whole wait, so headers that never end are "
                    "never timed out under Wine";
  const fusion_host::ScopedTestSetting timeout("responseTimeoutMs", 1000);
  LoopbackServer server;
  Reply endless;
  endless.endlessHeaders = true;
  endless.trickleDelay = std::chrono::milliseconds(5);
  server.Route("/endless", fetchling::testing::Always(endless));
  QueryGame game;
  game.Run(u"GET", server.Url("/endless"), u"endless");
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  ASSERT_EQ(game.errors.size(), 1u);
  EXPECT_EQ(game.errors[0].action, fetchling_test::kRunning);
  EXPECT_TRUE(game.completed.empty());
  EXPECT_TRUE(server.WaitForOpenConnections(0, fetchling_test::kGenerous));
}

}  // namespace
