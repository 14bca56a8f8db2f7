// The progress figures while real transfers are under way.
#include <gtest/gtest.h>

#include <filesystem>

#include "fusion_host/game_memory.hpp"
#include "query/query_game.hpp"
#include "server/loopback_server.hpp"
#include "support/own_plugin.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::testing::LoopbackServer;
using fetchling::testing::ReceivedRequest;
using fetchling::testing::Reply;
using fetchling_test::QueryGame;

// Stall points are whole blocks of 262144 bytes, and a full body is 16 of them, 4194304 bytes,
// well above either stall point used below.
constexpr std::uint64_t kBlock = 256 * 1024;
constexpr std::uint64_t kBodySize = 16 * kBlock;

TEST(RunningProgress, FiguresFollowTheTransfers) {
  fetchling_test::TempFolder folder;
  LoopbackServer server;
  // The blocks value in the address sets where the body stalls: blocks=3 gives 786432 of 4194304
  // bytes, so the query is still running when its figures are read.
  server.Route("/stalled", [](const ReceivedRequest& request) {
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.generated = Reply::Generated{kBodySize, 1};
    reply.stallAfter = std::stoull(request.QueryValue("blocks").value_or("1")) * kBlock;
    return reply;
  });
  server.Route("/held", [](const ReceivedRequest&) {
    Reply reply;
    reply.hold = true;
    return reply;
  });
  QueryGame game;
  const auto integer = [&](int expression, const char16_t* prefix) {
    return game.Integer(expression, {std::u16string(prefix)});
  };
  game.DownloadTo((folder.Path() / "a.bin").string());
  // The name is given in upper case here but asked for as dl_a, DL and dl below, so prefixes must
  // match whatever the case.
  game.Run(u"GET", server.Url("/stalled?blocks=3"), u"DL_a");
  game.DownloadTo((folder.Path() / "b.bin").string());
  game.Run(u"GET", server.Url("/stalled?blocks=7"), u"dl_b");
  const fusion_host::GameMemory upload(std::string(100000, 'u'));
  game.SetBodyMemory(upload.Address(), upload.Size(), u"application/octet-stream");
  game.Run(u"POST", server.Url("/held"), u"up");

  // Each stalled download reports at least the blocks before its last one.
  ASSERT_TRUE(game.RunUntil([&] {
    // The upload has to reach exactly 100000 bytes, because the checks below expect it to be fully
    // sent and no longer counted as uploading.
    return integer(fetchling_test::kRunningNumBytesDownloaded, u"dl_a") >=
               std::int32_t(2 * kBlock) &&
           integer(fetchling_test::kRunningNumBytesDownloaded, u"dl_b") >=
               std::int32_t(6 * kBlock) &&
           integer(fetchling_test::kRunningNumBytesUploaded, u"up") == upload.Size();
  }));
  // This covers both downloads and is read with no frame run before the percentage. That
  // percentage is of the summed totals: 3 and 7 blocks received would be 10 of 32, or 31.25.
  const std::int32_t downloaded = integer(fetchling_test::kRunningNumBytesDownloaded, u"DL");
  EXPECT_FLOAT_EQ(game.Number(fetchling_test::kRunningPercentDownloaded, {std::u16string(u"dl")}),
                  float(100.0 * downloaded / (2 * kBodySize)));
  EXPECT_EQ(integer(fetchling_test::kRunningTotalQueries, u""), 3);
  EXPECT_EQ(integer(fetchling_test::kRunningTotalQueries, u"dl"), 2);
  EXPECT_EQ(integer(fetchling_test::kRunningDownloadingQueries, u""), 2)
      << "the upload awaits its response: nothing announced, nothing to count";
  EXPECT_EQ(integer(fetchling_test::kRunningUploadingQueries, u""), 0) << "the body is all sent";
  EXPECT_FLOAT_EQ(game.Number(fetchling_test::kRunningPercentUploaded, {std::u16string(u"up")}),
                  100.0f);
  EXPECT_FLOAT_EQ(game.Number(fetchling_test::kRunningPercentUploaded, {std::u16string(u"dl")}),
                  100.0f)
      << "downloads without a body have a total of 0";
  EXPECT_TRUE(game.errors.empty());

  // The empty prefix selects all three queries. The server leaves their replies unfinished, so
  // they are cancelled before waiting for none to run.
  game.Cancel(u"", 1);
  ASSERT_TRUE(game.RunUntilNoQueryRuns());
  EXPECT_EQ(integer(fetchling_test::kRunningTotalQueries, u""), 0);
}

}  // namespace
